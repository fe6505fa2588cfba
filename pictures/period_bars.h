// The periods of an overview as small multiples, one panel for each kind
// of period that is compared: years as one panel of bars, seasons as four
// panels (lente, zomer, herfst, winter) with the years along each, months as
// a grid of years by months, each cell coloured by its mean. Every bar or
// cell shows its mean and its rank ("1e"); the best and the worst of a panel
// are marked by one rule (MarkOf), and a period that is not ranked
// (incomplete) is drawn open. Per variant, one above the other; drawn with
// QPainter, as PNG or SVG.
#pragma once

#include <QSize>
#include <QString>

#include <optional>
#include <vector>

#include "variant.h"

class QPainter;

namespace pictures {

struct PeriodBar {
  QString period;               // "2025", "2025-zomer", "2025-06"
  std::optional<double> mean;   // none: no day scored
  std::optional<int> rank;      // among the ranked periods of its kind (all Junes)
  int ranked = 0;               // how many periods of its kind are ranked
  QString shown;                // the mean as the CSV shows it, "6,3"; empty: from `mean`
  QString precise;              // to two decimals, "6,34"; empty: from `mean`
};

// The mean as a bar or cell shows it: one decimal, or two where one would
// show the same as another period of `together` with another rank.
[[nodiscard]] QString ShownMean(const PeriodBar& bar, const std::vector<const PeriodBar*>& together);

struct VariantBars {
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  std::vector<PeriodBar> bars;  // in time order
};

struct BarsData {
  int station = 0;
  QString stationName;
  std::vector<VariantBars> variants;
  QString source;  // the source line; empty: KNMI's hourly records
};

// The rule for the marks: the best and the worst quarter of the periods
// ranked together (all summers, all Junes), three at most each; fewer than
// four ranked get no mark.
inline constexpr int kMarked = 3;

enum class Mark { kNone, kBest, kWorst };
[[nodiscard]] Mark MarkOf(const PeriodBar& bar);

// "2025", "zomer 2025", "jun 2025": a period as the pictures name it.
[[nodiscard]] QString PeriodLabel(const QString& period);

// The title: what is compared, station, variant and the periods' span.
[[nodiscard]] QString BarsTitle(const BarsData& data);

[[nodiscard]] QSize BarsSize(const BarsData& data);
void DrawBars(QPainter& painter, const BarsData& data);

// Writes the picture in place; PNG or SVG by the name's extension. Returns
// an error text, empty on success.
[[nodiscard]] QString SaveBars(const BarsData& data, const QString& path);

}  // namespace pictures
