// What every picture shares: the variants' captions, the months' names,
// and writing a drawing
// as PNG or SVG by the file's extension.
#pragma once

#include <QSize>
#include <QString>

#include <functional>

#include "variant.h"

class QPainter;
class QFont;
class QColor;
class QDate;

namespace pictures {

// The variants as Dutch writes them within a sentence: "NMB-versie",
// "Weer Online-versie", "zonneschijnversie"; and as a heading, with a
// capital: "Zonneschijnversie".
[[nodiscard]] QString Caption(scoring::TScoreVariant variant);
[[nodiscard]] QString Heading(scoring::TScoreVariant variant);

// A month's Dutch abbreviation, 1 to 12: "jan", "feb", "mrt", ...
[[nodiscard]] QString MonthName(int month);

// A date as the pictures write it: "1 jul 2024".
[[nodiscard]] QString DayText(QDate date);

// A mean as the pictures write it, one decimal: "6,4".
[[nodiscard]] QString MeanText(double mean);

// The one font of every picture: Carlito, the metric twin of the window's
// Calibri.
[[nodiscard]] QFont PictureFont(int pixels, bool bold = false);

// Text that reads on a fill: black on light colours, white on dark.
[[nodiscard]] QColor TextOn(const QColor& fill);

// A colour paled towards white: a figure of too few days.
[[nodiscard]] QColor Pale(const QColor& colour);

// The station or place a picture is about: "station 260 De Bilt", or a
// --plaats by its degrees alone ("plaats 52.37,4.90"; its number is only
// its place in the command line).
[[nodiscard]] QString PlaceText(int station, const QString& name);

// Where the data of a picture come from, when nothing else is said: KNMI's
// hourly records.
[[nodiscard]] QString KnmiSource();

// The top of every picture: the title (what, where, when) and below it
// the source line (from whom).
inline constexpr int kHeadingHeight = 56;
// What every title of this run of the drawer begins with ("Het weekend: "
// for the weekend); set once, before anything is drawn.
void SetTitleLead(const QString& lead);
[[nodiscard]] QString Titled(const QString& title);
void DrawHeading(QPainter& painter, int left, int top, const QString& title, const QString& source);
// The width the heading takes, so that a picture can be as wide.
[[nodiscard]] int HeadingWidth(const QString& title, const QString& source);
// The same heading kept within `width` where its source line is wider: that
// line broken between words. The height it takes, and the drawing.
[[nodiscard]] int HeadingHeightWithin(const QString& source, int width);
void DrawHeadingWithin(QPainter& painter, int left, int top, const QString& title, const QString& source,
                       int width);

// Writes `draw`'s picture of `size` in place at `path`, as PNG or SVG by
// its extension (the caller makes the file whole or not at all). Returns
// an error text, empty on success.
[[nodiscard]] QString SavePicture(const QString& path, QSize size, const QString& title,
                                  const QString& description,
                                  const std::function<void(QPainter&)>& draw);

}  // namespace pictures
