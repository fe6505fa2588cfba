// What every picture shares: the variants' captions, the months' names,
// and writing a drawing
// as PNG or SVG by the file's extension.
#pragma once

#include <QSize>
#include <QString>

#include <functional>

#include "variant.h"

class QPainter;

namespace calendar {

// The variants as the window's selectors name them: "NMB versie", ...
[[nodiscard]] QString Caption(scoring::TScoreVariant variant);

// A month's Dutch abbreviation, 1 to 12: "jan", "feb", "mrt", ...
[[nodiscard]] QString MonthName(int month);

// Writes `draw`'s picture of `size` in place at `path`, as PNG or SVG by
// its extension (the caller makes the file whole or not at all). Returns
// an error text, empty on success.
[[nodiscard]] QString SavePicture(const QString& path, QSize size, const QString& title,
                                  const QString& description,
                                  const std::function<void(QPainter&)>& draw);

}  // namespace calendar
