// The odds as pictures. The odds of the coming days: per variant and day a
// column of the grades' shares, stacked from 1 at the bottom to 10 at the
// top in the calendar's colours, with the median written on it. How good
// the odds were: per variant the ranked probability score by lead of the
// odds, the climate and "gisteren", lower being better.
#pragma once

#include <QDate>
#include <QSize>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "variant.h"

class QPainter;

namespace pictures {

struct OddsDay {
  QDate date;
  int members = 0;
  std::array<int, 10> of{};  // members with grade g at of[g - 1]
  // The month's normal: the days of 1991 t/m 2020 with grade g at
  // normal[g - 1]; none when it could not be had.
  std::optional<std::array<int, 10>> normal;
  int normalYears = 0;  // the years of 1991 t/m 2020 the normal holds
};

struct VariantOdds {
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  std::vector<OddsDay> days;
};

struct OddsData {
  int station = 0;
  QString stationName;
  std::vector<VariantOdds> variants;
  QString source;
};

[[nodiscard]] QString OddsTitle(const OddsData& data);
[[nodiscard]] QSize OddsSize(const OddsData& data);
void DrawOdds(QPainter& painter, const OddsData& data);
// Writes the picture in place; PNG or SVG by the name's extension. Returns
// an error text, empty on success.
[[nodiscard]] QString SaveOdds(const OddsData& data, const QString& path);

// The three sources of --toets --kansen, in their order.
enum class ScoredSource { kOdds, kClimate, kYesterday };

struct ScoreBar {
  int lead = 0;
  ScoredSource source = ScoredSource::kOdds;
  int days = 0;
  std::optional<double> rps;  // none where days is 0
  std::optional<double> brier;
  std::optional<int> betterThanClimate;  // in %
};

struct VariantScoreBars {
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  std::vector<ScoreBar> bars;
};

struct OddsCheckData {
  int station = 0;
  QString stationName;
  QString period;  // "1 jun 2026 t/m 14 jun 2026"
  std::vector<VariantScoreBars> variants;
  QString source;
};

[[nodiscard]] QString OddsCheckTitle(const OddsCheckData& data);
[[nodiscard]] QSize OddsCheckSize(const OddsCheckData& data);
void DrawOddsCheck(QPainter& painter, const OddsCheckData& data);
[[nodiscard]] QString SaveOddsCheck(const OddsCheckData& data, const QString& path);

}  // namespace pictures
