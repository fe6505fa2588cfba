/*
 * Draws a short span of days as a calendar of large cells, one block of week rows for each
 * variant, with the grade and what each field cost in every cell that has them. The layout is
 * computed from the data by small functions that build on each other: GridStart and Weeks give the
 * grid, BlockHeight and BlocksTop the vertical positions, WeekCell the rectangle of one day.
 * WeekSize and DrawWeek use the same functions, so a change in the layout reaches both the
 * picture's size and its contents. Nothing is kept between calls.
 */
#include "week_picture.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>

#include "picture_file.h"

namespace pictures {
namespace {

// Everything here is in pixels. kLegend has to hold both legend lines, whose baselines DrawWeek
// puts at 14 and 40 below its top.
constexpr int kMargin = 24;
constexpr int kLegend = 58;
constexpr int kCaption = 30;
constexpr int kWeekdayRow = 22;
constexpr int kCellWidth = 112;
constexpr int kCellHeight = 120;
constexpr int kGap = 6;
constexpr int kBlockGap = 18;

// Monday first, matching QDate::dayOfWeek() minus one.
constexpr std::array<const char*, 7> kWeekdays{"ma", "di", "wo", "do", "vr", "za", "zo"};

// Both ends count: a span whose first and last day are the same has one day.
int Days(const CalendarData& data) { return static_cast<int>(data.first.daysTo(data.last)) + 1; }

// The Monday on or before the first day: the grid's first cell.
QDate GridStart(const CalendarData& data) { return data.first.addDays(1 - data.first.dayOfWeek()); }

int Weeks(const CalendarData& data) {
  // The Sunday on or after the last day, so the grid consists of whole weeks. Wednesday 3 to
  // Tuesday 9 July 2024 runs from Monday 1 to Sunday 14: 13 days apart, plus one, is 14 days or
  // two weeks.
  const QDate gridEnd = data.last.addDays(7 - data.last.dayOfWeek());
  return static_cast<int>((GridStart(data).daysTo(gridEnd) + 1) / 7);
}

int BlockHeight(const CalendarData& data) {
  // Includes the gap below the block, which WeekSize takes off again after the last one. One week
  // takes 30 + 22 + 126 + 18 = 196.
  return kCaption + kWeekdayRow + Weeks(data) * (kCellHeight + kGap) + kBlockGap;
}

// The week's seven columns; the heading keeps within them, so that the
// picture is no wider than its days.
constexpr int kGridWidth = 7 * kCellWidth + 6 * kGap;

// Depends on how many lines the source breaks into; with one line it is 24 + 56 + 58 = 138.
int BlocksTop(const CalendarData& data) { return kMargin + HeadingHeightWithin(data.source, kGridWidth) + kLegend; }

QString WeekdayText(QDate date) {
  return QString::fromUtf8(kWeekdays[static_cast<std::size_t>(date.dayOfWeek() - 1)]);
}

QString ScoreText(signed char score) {
  // The two special codes are tested first, because the dash at the end takes whatever else lies
  // below 1.
  if (score == kUnknown) return QStringLiteral("?");
  if (score == kNoData) return QStringLiteral("·");  // no hours at all
  if (score >= 1) return QString::number(score);
  return QStringLiteral("–");  // a value was missing
}

// Under a day's grade, what each field cost: "b −3", "w −1", ... for the
// fields that cost a point, by the letters the legend explains.
QStringList CostTexts(scoring::TScoreVariant variant, const DayCosts& costs) {
  // The position is the slot in DayCosts, so the order must follow that type. Only the first
  // slot's letter depends on the variant.
  const std::array<QString, 4> letters{variant == scoring::TScoreVariant::svZon ? QStringLiteral("z")
                                                                                 : QStringLiteral("b"),
                                       QStringLiteral("w"), QStringLiteral("n"), QStringLiteral("m")};
  QStringList texts;
  for (std::size_t slot = 0; slot < costs.size(); ++slot) {
    // A thin space and a true minus sign, not a hyphen. A field that cost nothing is left out, so
    // a day without costs gives an empty list.
    if (costs[slot] > 0) texts.push_back(letters[slot] + QStringLiteral("\u2009\u2212") + QString::number(costs[slot]));
  }
  return texts;
}

// The costs in the bottom of `cell`: on one line where they fit, else on two.
void DrawCosts(QPainter& painter, const QRect& cell, const QStringList& texts) {
  if (texts.isEmpty()) return;
  const QFont font = PictureFont(16);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const QString line = texts.join(QStringLiteral("  "));
  // The bottom strip of the cell, 36 high and 104 wide after the margins; DrawWeek keeps the grade
  // above it.
  const QRect area = cell.adjusted(4, cell.height() - 40, -4, -4);
  if (metrics.horizontalAdvance(line) <= area.width()) {
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignVCenter, line);
    return;
  }
  // Rounded up, so the first line gets the extra one: three texts split as two and one.
  const qsizetype half = (texts.size() + 1) / 2;
  painter.drawText(area, Qt::AlignHCenter | Qt::AlignVCenter,
                   texts.mid(0, half).join(QStringLiteral("  ")) + QLatin1Char('\n') +
                       texts.mid(half).join(QStringLiteral("  ")));
}

}  // namespace

bool IsShortSpan(const CalendarData& data) { return Days(data) <= kWeekPictureDays; }

QRect WeekCell(const CalendarData& data, std::size_t variantIndex, int dayIndex) {
  // Day 0 is the span's first day, and days before it are negative. For a span that starts on a
  // Wednesday, day 0 falls in column 2, day -2 in column 0, and day 5 gives 7: the Monday of the
  // second row. DrawWeek relies on this for the pale cells; days before GridStart are not allowed.
  const qint64 fromGrid = GridStart(data).daysTo(data.first) + dayIndex;
  const int week = static_cast<int>(fromGrid / 7);
  const int weekday = static_cast<int>(fromGrid % 7);
  const int top = BlocksTop(data) + static_cast<int>(variantIndex) * BlockHeight(data) + kCaption +
                  kWeekdayRow + week * (kCellHeight + kGap);
  return {kMargin + weekday * (kCellWidth + kGap), top, kCellWidth, kCellHeight};
}

QSize WeekSize(const CalendarData& data) {
  // Without variants the picture still gets the height of one block.
  const int variants = static_cast<int>(std::max<std::size_t>(1, data.variants.size()));
  // The source line breaks within the grid, so only the title may widen the picture. The "-"
  // stands in for the source because an empty string would make HeadingWidth measure the KNMI line
  // instead.
  return {std::max(2 * kMargin + kGridWidth, 2 * kMargin + HeadingWidth(WeekTitle(data), QStringLiteral("-"))),
          BlocksTop(data) + variants * BlockHeight(data) - kBlockGap + kMargin};
}

QString WeekTitle(const CalendarData& data) {
  QString title = QStringLiteral("Dagwaarde, ") + PlaceText(data.station, data.stationName);
  // Only a single variant is named; any other number gives "alle versies".
  title += QStringLiteral(", ") + (data.variants.size() == 1 ? Caption(data.variants.front().variant)
                                                            : QStringLiteral("alle versies"));
  // The arguments are filled into this literal before it is joined to the title, so a percent sign
  // in a station's name is left alone.
  return title + QStringLiteral(", %1 %2 t/m %3 %4")
                     .arg(WeekdayText(data.first), DayText(data.first), WeekdayText(data.last),
                          DayText(data.last));
}

void DrawWeek(QPainter& painter, const CalendarData& data) {
  // Covers the whole picture, which SavePicture hands over unfilled when it writes a PNG.
  painter.fillRect(QRect(QPoint(), WeekSize(data)), Qt::white);
  DrawHeadingWithin(painter, kMargin, kMargin, WeekTitle(data), data.source, kGridWidth);

  // The legend: the colours of the scores, and what "–" and "?" mean.
  painter.setFont(PictureFont(14));
  // The same heading height as in BlocksTop, so the legend moves down together with the blocks
  // when the source takes more lines.
  const int legendTop = kMargin + HeadingHeightWithin(data.source, kGridWidth);
  painter.drawText(kMargin, legendTop + 14, QStringLiteral("Dagwaarde:"));
  int x = kMargin + 76;
  // Ten swatches of 22 with 2 between them, in the colours and text colours of the cells
  // themselves.
  for (signed char score = 1; score <= 10; ++score) {
    const QRect swatch(x, legendTop + 1, 22, 18);
    painter.fillRect(swatch, CellColour(score));
    painter.setPen(TextOn(CellColour(score)));
    painter.drawText(swatch, Qt::AlignCenter, QString::number(score));
    x += 24;
  }
  painter.setPen(Qt::black);
  painter.drawText(x + 10, legendTop + 14,
                   QStringLiteral("– geen dagwaarde (waarden ontbreken)   · geen gegevens   ? buiten bereik"));
  // The legend explains only the first-slot letters that CostTexts can produce for these variants:
  // "z" for svZon, "b" for the others.
  const bool sunshine = std::any_of(data.variants.begin(), data.variants.end(), [](const VariantScores& v) {
    return v.variant == scoring::TScoreVariant::svZon;
  });
  const bool clouds = std::any_of(data.variants.begin(), data.variants.end(), [](const VariantScores& v) {
    return v.variant != scoring::TScoreVariant::svZon;
  });
  QString fields = clouds && sunshine ? QStringLiteral("b bewolking (z zonneschijn)")
                   : sunshine         ? QStringLiteral("z zonneschijn")
                                      : QStringLiteral("b bewolking");
  painter.drawText(kMargin, legendTop + 40,
                   QStringLiteral("Onder de dagwaarde wat elk veld kostte: ") + fields +
                       QStringLiteral(", w wind, n neerslag, m mist; een veld dat niets kostte, staat er niet"));

  const QFont small = PictureFont(15);
  const QFont large = PictureFont(40, true);
  for (std::size_t v = 0; v < data.variants.size(); ++v) {
    const VariantScores& scores = data.variants[v];
    const int blockTop = BlocksTop(data) + static_cast<int>(v) * BlockHeight(data);
    painter.setFont(PictureFont(18, true));
    painter.setPen(Qt::black);
    painter.drawText(QRect(kMargin, blockTop, 600, kCaption), Qt::AlignLeft | Qt::AlignVCenter,
                     Heading(scores.variant));
    painter.setFont(small);
    for (int weekday = 0; weekday < 7; ++weekday) {
      painter.drawText(QRect(kMargin + weekday * (kCellWidth + kGap), blockTop + kCaption,
                             kCellWidth, kWeekdayRow),
                       Qt::AlignHCenter | Qt::AlignVCenter,
                       QString::fromUtf8(kWeekdays[static_cast<std::size_t>(weekday)]));
    }
    // The grid's days outside the span are pale, without text.
    const QDate gridStart = GridStart(data);
    // Runs over whole weeks, not just the span, so that the days around it get a cell too.
    for (int cellIndex = 0; cellIndex < Weeks(data) * 7; ++cellIndex) {
      const QDate date = gridStart.addDays(cellIndex);
      // Negative before the span; the range test below has to come before this is used as an
      // index.
      const int day = static_cast<int>(data.first.daysTo(date));
      const QRect cell = WeekCell(data, v, day);
      if (date < data.first || date > data.last) {
        painter.fillRect(cell, QColor(0xf2, 0xf2, 0xf2));
        continue;
      }
      // A variant may have fewer entries than the span has days; the days beyond them count as
      // kNoRow and show only their date on white.
      const signed char score = static_cast<std::size_t>(day) < scores.byDay.size()
                                    ? scores.byDay[static_cast<std::size_t>(day)]
                                    : kNoRow;
      const QColor colour = score == kNoRow ? QColor(Qt::white) : CellColour(score);
      painter.fillRect(cell, colour);
      painter.setPen(QColor(0x80, 0x80, 0x80));
      // One less at the right and bottom, because drawRect's outline falls one pixel outside the
      // rectangle's size there.
      painter.drawRect(cell.adjusted(0, 0, -1, -1));
      painter.setPen(TextOn(colour));
      painter.setFont(small);
      painter.drawText(cell.adjusted(6, 4, -6, 0), Qt::AlignLeft | Qt::AlignTop,
                       QStringLiteral("%1 %2").arg(date.day()).arg(MonthName(date.month())));
      if (score != kNoRow) {
        painter.setFont(large);
        // Leaves 62 of the cell's 120 pixels for the grade, between the date at the top and the
        // costs in the bottom 40.
        painter.drawText(cell.adjusted(0, 18, 0, -40), Qt::AlignCenter, ScoreText(score));
        // Checked apart from byDay, as the costs can be absent or shorter; the grade then stands
        // alone.
        if (static_cast<std::size_t>(day) < scores.costsByDay.size()) {
          DrawCosts(painter, cell, CostTexts(scores.variant, scores.costsByDay[static_cast<std::size_t>(day)]));
        }
      }
    }
  }
}

}  // namespace pictures
