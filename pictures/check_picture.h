// How often the forecast grade was right, as a picture: per variant two
// panels, the share of days on which the grade was equal and on which it
// differed by at most 1, by lead time, the forecast's bar beside that of
// "gisteren" (the grade of the day before the run), each with its value.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

#include "variant.h"

class QPainter;

namespace pictures {

struct CheckBar {
  int lead = 0;
  bool reference = false;  // gisteren, else the forecast
  int days = 0;
  std::optional<double> equal;      // percentages; none where days is 0
  std::optional<double> withinOne;
};

struct VariantCheck {
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  std::vector<CheckBar> bars;
};

struct CheckData {
  int station = 0;
  QString stationName;
  QString period;  // "1 jan 2024 t/m 30 jan 2024"
  std::vector<VariantCheck> variants;
  QString source;
};

[[nodiscard]] QString CheckTitle(const CheckData& data);
[[nodiscard]] QSize CheckSize(const CheckData& data);
// Where panel 0 (equal) or 1 (at most 1 off) writes its caption, at its
// width in the picture's font.
[[nodiscard]] QRect CheckPanelCaption(const CheckData& data, int panel);
void DrawCheck(QPainter& painter, const CheckData& data);

// Writes the picture in place; PNG or SVG by the name's extension. Returns
// an error text, empty on success.
[[nodiscard]] QString SaveCheck(const CheckData& data, const QString& path);

}  // namespace pictures
