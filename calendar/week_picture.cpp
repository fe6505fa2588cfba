/*
 * Paints a short span as a grid, one row per variant and one column per day, each cell coloured by
 * its score. WeekCell alone fixes where a cell lies; WeekSize measures the picture from the last
 * cell and DrawWeek places captions and cells by it, so a change of layout there reaches both.
 */
#include "week_picture.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <array>

#include "picture_file.h"

namespace calendar {
namespace {

constexpr int kMargin = 24;
constexpr int kTitle = 34;
constexpr int kCaption = 30;
constexpr int kCellWidth = 112;
constexpr int kCellHeight = 104;
constexpr int kGap = 6;

// Indexed by QDate::dayOfWeek() - 1, as Qt counts Monday as 1 and Sunday as 7.
constexpr std::array<const char*, 7> kWeekdays{"ma", "di", "wo", "do", "vr", "za", "zo"};

// Both ends count: a span whose first and last day are the same has 1 day.
int Days(const CalendarData& data) { return static_cast<int>(data.first.daysTo(data.last)) + 1; }

// Text that reads on the cell: black on light colours, white on dark.
QColor TextOn(const QColor& cell) {
  // The weights add up to 1, so the result runs from 0 to 1; pure green (0.72) gets black text,
  // pure red (0.21) white.
  const double luminance = 0.2126 * cell.redF() + 0.7152 * cell.greenF() + 0.0722 * cell.blueF();
  return luminance > 0.45 ? QColor(Qt::black) : QColor(Qt::white);
}

// kUnknown is tested first, so it shows as "?" whatever its number; DrawWeek leaves out kNoRow
// before calling this.
QString ScoreText(signed char score) {
  if (score == kUnknown) return QStringLiteral("?");
  if (score >= 1) return QString::number(score);
  return QStringLiteral("–");  // a value was missing
}

}  // namespace

bool IsShortSpan(const CalendarData& data) { return Days(data) <= kWeekPictureDays; }

// Rows are 30 + 104 + 6 = 140 pixels apart and columns 112 + 6 = 118, so variant 1, day 1 starts
// at x 142, y 228. The caption's height is included above the cell.
QRect WeekCell(std::size_t variantIndex, int dayIndex) {
  const int top = kMargin + kTitle + static_cast<int>(variantIndex) * (kCaption + kCellHeight + kGap) +
                  kCaption;
  return {kMargin + dayIndex * (kCellWidth + kGap), top, kCellWidth, kCellHeight};
}

QSize WeekSize(const CalendarData& data) {
  const int variants = static_cast<int>(std::max<std::size_t>(1, data.variants.size()));
  // QRect's right() and bottom() are the last pixel inside, hence the + 1 below. Seven days give
  // 844 + 24 = 868 wide; up to four days fall back to 520.
  const QRect last = WeekCell(static_cast<std::size_t>(variants - 1), Days(data) - 1);
  return {std::max(last.right() + 1 + kMargin, 520), last.bottom() + 1 + kMargin};
}

void DrawWeek(QPainter& painter, const CalendarData& data) {
  painter.fillRect(QRect(QPoint(), WeekSize(data)), Qt::white);
  QFont font(QStringLiteral("Carlito"));
  font.setPixelSize(18);
  painter.setFont(font);
  painter.setPen(Qt::black);
  QString title = QStringLiteral("Dagwaarde, station %1").arg(data.station);
  if (!data.stationName.isEmpty()) title += u' ' + data.stationName;
  painter.drawText(QRect(kMargin, kMargin, WeekSize(data).width() - 2 * kMargin, kTitle),
                   Qt::AlignLeft | Qt::AlignTop, title);
  QFont small = font;
  small.setPixelSize(16);
  QFont large = font;
  large.setPixelSize(44);
  large.setBold(true);
  for (std::size_t v = 0; v < data.variants.size(); ++v) {
    const VariantScores& scores = data.variants[v];
    const QRect first = WeekCell(v, 0);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(kMargin, first.top() - kCaption, 400, kCaption),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     Caption(scores.variant));
    for (int day = 0; day < Days(data); ++day) {
      // A day beyond the end of byDay counts as kNoRow: a white cell with its date and no score.
      const signed char score = static_cast<std::size_t>(day) < scores.byDay.size()
                                    ? scores.byDay[static_cast<std::size_t>(day)]
                                    : kNoRow;
      const QRect cell = WeekCell(v, day);
      const QDate date = data.first.addDays(day);
      const QColor colour = score == kNoRow ? QColor(Qt::white) : CellColour(score);
      painter.fillRect(cell, colour);
      painter.setPen(QColor(0x80, 0x80, 0x80));
      // drawRect's outline reaches one pixel past the rectangle's width and height, so it is
      // shrunk to stay inside the cell.
      painter.drawRect(cell.adjusted(0, 0, -1, -1));
      painter.setPen(TextOn(colour));
      painter.setFont(small);
      painter.drawText(cell.adjusted(6, 4, -6, 0), Qt::AlignLeft | Qt::AlignTop,
                       QStringLiteral("%1 %2 %3")
                           .arg(QString::fromUtf8(kWeekdays[static_cast<std::size_t>(date.dayOfWeek() - 1)]))
                           .arg(date.day())
                           .arg(MonthName(date.month())));
      if (score != kNoRow) {
        painter.setFont(large);
        // Lowering the top by 18 moves the centred score down 9 pixels, away from the date.
        painter.drawText(cell.adjusted(0, 18, 0, 0), Qt::AlignCenter, ScoreText(score));
      }
    }
  }
}

}  // namespace calendar
