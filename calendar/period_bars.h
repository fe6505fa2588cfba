// The periods of an overview as bars: per variant, each period's mean score
// (1 to 10) as a bar in time order, the best and worst three marked with
// their rank. Drawn with QPainter, as PNG or SVG.
#pragma once

#include <QSize>
#include <QString>

#include <optional>
#include <vector>

#include "variant.h"

class QPainter;

namespace calendar {

struct PeriodBar {
  QString period;               // "2025", "2025-zomer", "2025-06"
  std::optional<double> mean;   // none: no day scored
  std::optional<int> rank;      // among the ranked periods of its kind (all Junes)
  int ranked = 0;               // how many periods of its kind are ranked
};

struct VariantBars {
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  std::vector<PeriodBar> bars;  // in time order
};

struct BarsData {
  int station = 0;
  QString stationName;
  std::vector<VariantBars> variants;
};

// How many of the best and of the worst get their rank written: three, or
// half of the periods ranked where there are fewer than six.
inline constexpr int kMarked = 3;

enum class Mark { kNone, kBest, kWorst };
[[nodiscard]] Mark MarkOf(const PeriodBar& bar);

[[nodiscard]] QSize BarsSize(const BarsData& data);
void DrawBars(QPainter& painter, const BarsData& data);

// Writes the picture in place; PNG or SVG by the name's extension. Returns
// an error text, empty on success.
[[nodiscard]] QString SaveBars(const BarsData& data, const QString& path);

}  // namespace calendar
