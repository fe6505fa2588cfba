/*
 * Draws day scores as a calendar picture: a block per variant, in it a row per year and a column
 * per day of the year, with each year's mean at the end of its row and bars of the month means
 * below. Save picks the form, refusing a period with too many rows and giving a short span to the
 * week picture. CalendarLayout works out the positions from the data, and Save and Draw each build
 * one from the same data, so size and drawing agree. In byDay, index i is the day i days after
 * data.first; 1 to 10 are scores and lower values are markers.
 */
#include "calendar_picture.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "picture_file.h"
#include "week_picture.h"

namespace pictures {
namespace {

using scoring::TScoreVariant;

constexpr int kMargin = 24;
constexpr int kTitleHeight = kHeadingHeight + 8;
// The heights from here to kBarLabelHeight add up to a block's fixed part, 252 pixels without its
// year rows. The constructor, MonthBar and Draw each add them up in the same order, so a new strip
// must go into all three.
constexpr int kLegendHeight = 24;
constexpr int kCaptionHeight = 24;
constexpr int kMonthLabelHeight = 16;
constexpr int kBlockGap = 28;
constexpr int kYearLabelWidth = 44;
constexpr int kBarsCaption = 40;         // the month means' caption, above their bars
constexpr int kBarsHeight = 110;         // a full month bar, and its value above it
constexpr int kBarLabelHeight = 34;      // month names and years under the bars
constexpr int kMaxCellHeight = 40;
// 366 columns of 2 pixels make the calendar 732 pixels wide.
constexpr int kCellWidth = 2;            // narrow, so that a year reads at a page's width
constexpr int kLegendStep = 34;          // from one score's swatch to the next
constexpr int kLabelPixels = 13;
constexpr int kYearMeanWidth = 44;  // the year's mean, written on its colour

// First column of each month in a year of 365 days; in a leap year the
// months after February start a column later.
constexpr std::array<int, 12> kMonthColumn{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Scores 1 (bad) to 10 (good) on viridis, which stays ordered for every
// kind of colour vision; a day without a score is a neutral grey.
constexpr std::array<QRgb, 10> kScoreColours{0x440154, 0x482878, 0x3e4989, 0x31688e, 0x26828e,
                                             0x1f9e89, 0x35b779, 0x6ece58, 0xb5de2b, 0xfde725};
// Also the colour for a value CellColour does not know by name.
constexpr QRgb kMissingColour = 0xbdbdbd;
constexpr QRgb kNoDataColour = 0xe6e6e6;  // lighter: a gap, not a day that lacks a value
constexpr QRgb kUnknownColour = 0x000000;

// Counts calendar years, not spans of twelve months: December 2024 to January 2025 gives 2, since
// each year has its own row.
int YearsShown(const CalendarData& data) { return data.last.year() - data.first.year() + 1; }

// A day's column is its day of the year: a year without 29 February has
// no gap for it.
int Column(QDate date) { return date.dayOfYear() - 1; }

QFont Font(int pixels, bool bold = false) { return PictureFont(pixels, bold); }

QString Title(const CalendarData& data) {
  const QString station = PlaceText(data.station, data.stationName);
  const QString variants = data.variants.size() == 1 ? Caption(data.variants.front().variant)
                                                     : QStringLiteral("alle versies");
  return QStringLiteral("Dagwaarde, %1, %2, %3 t/m %4")
      .arg(station, variants, DayText(data.first), DayText(data.last));
}

// "'21–'25": the years a month's mean is taken over, as short as it reads.
QString YearsText(int first, int last) {
  // Padded to two digits, so 2005 becomes '05 and not '5. A single year is written in full.
  const auto shortYear = [](int year) { return QStringLiteral("'%1").arg(year % 100, 2, 10, QChar(u'0')); };
  return first == last ? QString::number(first) : shortYear(first) + QChar(0x2013) + shortYear(last);
}

}  // namespace

// The named markers are tested first and 1 to 10 index the palette from 0, so a 7 takes its
// seventh colour. The rest, kMissing included, falls through to grey.
QColor CellColour(signed char value) {
  if (value == kUnknown) return QColor::fromRgb(kUnknownColour);
  if (value == kNoData) return QColor::fromRgb(kNoDataColour);
  if (value >= 1 && value <= 10) return QColor::fromRgb(kScoreColours[static_cast<std::size_t>(value - 1)]);
  return QColor::fromRgb(kMissingColour);
}

// Pools the days of a month over all years, each day weighing the same: a year with more scored
// days in March counts for more in March's mean. A month without a scored day stays empty, so Draw
// gives it no bar.
std::array<std::optional<double>, 12> MonthMeans(const CalendarData& data,
                                                  const VariantScores& scores) {
  std::array<int, 12> sum{};
  std::array<int, 12> count{};
  for (std::size_t i = 0; i < scores.byDay.size(); ++i) {
    const signed char score = scores.byDay[i];
    // Skips the markers, which lie below 1 and would otherwise be added up as if they were scores.
    if (score < 1) continue;
    const auto month = static_cast<std::size_t>(data.first.addDays(static_cast<qint64>(i)).month() - 1);
    sum[month] += score;
    ++count[month];
  }
  std::array<std::optional<double>, 12> means;
  for (std::size_t month = 0; month < means.size(); ++month) {
    if (count[month] > 0) means[month] = static_cast<double>(sum[month]) / count[month];
  }
  return means;
}

// For each year whose rows do not cover every day, the first and last day that has a row; empty
// for a whole year and for a year without rows. The index is the same as in YearMeans, so Draw can
// read both by row. No day in byDay may fall after the year of data.last, as the year index is not
// checked.
std::vector<std::optional<std::pair<QDate, QDate>>> PartYears(const CalendarData& data,
                                                              const VariantScores& scores) {
  const auto years = static_cast<std::size_t>(std::max(1, YearsShown(data)));
  std::vector<int> rows(years);
  std::vector<std::pair<QDate, QDate>> spans(years);
  for (std::size_t i = 0; i < scores.byDay.size(); ++i) {
    // A day whose score is missing or unknown still has a row and counts as covered; only an
    // absent row or a gap in the data makes the year partial.
    if (scores.byDay[i] == kNoRow || scores.byDay[i] == kNoData) continue;
    const QDate date = data.first.addDays(static_cast<qint64>(i));
    const auto year = static_cast<std::size_t>(date.year() - data.first.year());
    // Only the first row of a year sets the start; the end moves along with each later one.
    if (rows[year]++ == 0) spans[year].first = date;
    spans[year].second = date;
  }
  std::vector<std::optional<std::pair<QDate, QDate>>> parts(years);
  for (std::size_t year = 0; year < years; ++year) {
    // Compared with the real length of the year: 365 rows are a whole 2025 but only a part of
    // 2024.
    const int length = QDate(data.first.year() + static_cast<int>(year), 1, 1).daysInYear();
    if (rows[year] > 0 && rows[year] < length) parts[year] = spans[year];
  }
  return parts;
}

// Each year's mean over its scored days, indexed from the year of data.first. A year without any
// stays empty, which keeps the vector in step with the rows of the calendar.
std::vector<std::optional<double>> YearMeans(const CalendarData& data,
                                             const VariantScores& scores) {
  const auto years = static_cast<std::size_t>(std::max(1, YearsShown(data)));
  std::vector<int> sum(years);
  std::vector<int> count(years);
  for (std::size_t i = 0; i < scores.byDay.size(); ++i) {
    const signed char score = scores.byDay[i];
    if (score < 1) continue;
    const auto year = static_cast<std::size_t>(
        data.first.addDays(static_cast<qint64>(i)).year() - data.first.year());
    sum[year] += score;
    ++count[year];
  }
  std::vector<std::optional<double>> means(years);
  for (std::size_t year = 0; year < years; ++year) {
    if (count[year] > 0) means[year] = static_cast<double>(sum[year]) / count[year];
  }
  return means;
}

// The first and last year in which a month has a scored day, the years YearsText writes under its
// bar. For a period from June 2021 to March 2025, with all days scored, January gives 2022 to 2025
// and July 2021 to 2024.
std::array<std::optional<std::pair<int, int>>, 12> MonthYears(const CalendarData& data,
                                                              const VariantScores& scores) {
  std::array<std::optional<std::pair<int, int>>, 12> years;
  for (std::size_t i = 0; i < scores.byDay.size(); ++i) {
    if (scores.byDay[i] < 1) continue;
    const QDate date = data.first.addDays(static_cast<qint64>(i));
    auto& span = years[static_cast<std::size_t>(date.month() - 1)];
    // Start from the first year found, so that min and max below have a real year to compare with.
    if (!span) span = std::pair{date.year(), date.year()};
    span->first = std::min(span->first, date.year());
    span->second = std::max(span->second, date.year());
  }
  return years;
}

CalendarLayout::CalendarLayout(const CalendarData& data) : data_(data) {
  const int years = std::max(1, YearsShown(data));
  const int variants = std::max<int>(1, static_cast<int>(data.variants.size()));
  // The order of the assignments matters: legendTop_ must be set before LegendSwatch is called
  // further down, and blocksTop_ before the room for the rows is worked out.
  legendTop_ = kMargin + kTitleHeight;
  blocksTop_ = legendTop_ + kLegendHeight + kBlockGap;
  const int fixedPerBlock =
      kCaptionHeight + kMonthLabelHeight + kBarsCaption + kBarsHeight + kBarLabelHeight + kBlockGap;
  const int roomForRows = kMaxSide - blocksTop_ - kMargin - variants * fixedPerBlock;
  // The room left under kMaxSide is shared over all rows of all blocks, with at least 1 and at
  // most 40 pixels each. At the minimum of 1 the height is no longer held under kMaxSide by this
  // line; Save limits the number of rows beforehand.
  cellHeight_ = std::clamp(roomForRows / (variants * years), 1, kMaxCellHeight);
  for (int step : {1, 2, 5, 10, 20, 50, 100}) {
    yearLabelStep_ = step;
    // The smallest step that gives a year label 15 pixels: rows of 40 pixels are all labelled,
    // rows of 4 every fifth (20 pixels), rows of 1 every twentieth.
    if (step * cellHeight_ >= kLabelPixels + 2) break;
  }
  blockHeight_ = fixedPerBlock + years * cellHeight_;
  calendarLeft_ = kMargin + kYearLabelWidth;
  // Room for 366 columns whatever the years shown, so the means stand in one line for leap years
  // and other years alike.
  yearMeansLeft_ = calendarLeft_ + 366 * kCellWidth + 6;
  // As wide as the calendar, the legend and the heading.
  const bool anyNoData = std::any_of(data.variants.begin(), data.variants.end(), [](const VariantScores& scores) {
    return std::find(scores.byDay.begin(), scores.byDay.end(), kNoData) != scores.byDay.end();
  });
  // Measured from the rightmost swatch plus room for its label. LegendSwatch puts kNoData after
  // "?" if both occur; without gaps the place of "?" is reserved even when it is not drawn.
  const int legendRight = anyNoData ? LegendSwatch(kNoData).right() + 200 : LegendSwatch(kUnknown).right() + 140;
  const int width = std::max({yearMeansLeft_ + kYearMeanWidth + kMargin, legendRight + kMargin,
                              2 * kMargin + HeadingWidth(Title(data), data.source)});
  size_ = QSize(width, blocksTop_ + variants * blockHeight_ + kMargin);
}

// The cell of one day: 1 February has column 31, so its left side is 68 + 62 = 130. Draw joins two
// of these for a run of days, which works because cells in a row touch.
QRect CalendarLayout::Cell(std::size_t variantIndex, QDate date) const {
  const int top = blocksTop_ + static_cast<int>(variantIndex) * blockHeight_ + kCaptionHeight +
                  kMonthLabelHeight + (date.year() - data_.first.year()) * cellHeight_;
  return {calendarLeft_ + Column(date) * kCellWidth, top, kCellWidth, cellHeight_};
}

// Has the same top and height as the cells of that year, so the mean lines up with its row. Here
// the year is an index from data.first, not a date.
QRect CalendarLayout::YearMeanBar(std::size_t variantIndex, int yearIndex) const {
  const int top = blocksTop_ + static_cast<int>(variantIndex) * blockHeight_ + kCaptionHeight +
                  kMonthLabelHeight + yearIndex * cellHeight_;
  return {yearMeansLeft_, top, kYearMeanWidth, cellHeight_};
}

QRect CalendarLayout::LegendSwatch(signed char score) const {
  constexpr int kSwatch = 16;
  const int left = kMargin + 90;
  // Scores stand 34 pixels apart from x = 114, so the 10 is at 420; the swatch for a missing score
  // follows at 470, after a wider gap.
  if (score >= 1 && score <= 10) return {left + (score - 1) * kLegendStep, legendTop_, kSwatch, kSwatch};
  if (score == kMissing) return {left + 10 * kLegendStep + 16, legendTop_, kSwatch, kSwatch};
  if (score == kNoData) {
    // After "?" where the picture has one, else in its place.
    const bool anyUnknown = std::any_of(data_.variants.begin(), data_.variants.end(), [](const VariantScores& scores) {
      return std::find(scores.byDay.begin(), scores.byDay.end(), kUnknown) != scores.byDay.end();
    });
    // With "?" at 724 the swatch for gaps goes to 864; without it the gap's swatch takes 724
    // itself.
    return {left + 10 * kLegendStep + (anyUnknown ? 410 : 270), legendTop_, kSwatch, kSwatch};
  }
  return {left + 10 * kLegendStep + 270, legendTop_, kSwatch, kSwatch};
}

// Under the calendar, each month's bar under its month's days.
QRect CalendarLayout::MonthBar(std::size_t variantIndex, int month) const {
  const int years = std::max(1, YearsShown(data_));
  const int top = blocksTop_ + static_cast<int>(variantIndex) * blockHeight_ + kCaptionHeight +
                  kMonthLabelHeight + years * cellHeight_ + kBarsCaption + 16;  // the value above a full bar
  // The bar spans its month's columns in a year of 365 days, less 6 pixels on either side: January
  // is 62 - 12 = 50 wide. December runs on to column 366, so it includes the extra column of a
  // leap year.
  const int first = kMonthColumn[static_cast<std::size_t>(month - 1)];
  const int next = month == 12 ? 366 : kMonthColumn[static_cast<std::size_t>(month)];
  return {calendarLeft_ + first * kCellWidth + 6, top, (next - first) * kCellWidth - 12, kBarsHeight - 16};
}

void Draw(QPainter& painter, const CalendarData& data) {
  const CalendarLayout layout(data);
  painter.fillRect(QRect(QPoint(), layout.Size()), Qt::white);
  painter.setPen(Qt::black);

  // From here on the order is heading, legend, then each variant's block with its cells before the
  // means. The painter keeps its pen and font between steps, so a step that changes them sets them
  // back for the next.
  DrawHeading(painter, kMargin, kMargin, Title(data), data.source);

  // The legend: the ten scores, a day without a score and, if any, "?".
  bool anyUnknown = false;
  bool anyNoData = false;
  for (const VariantScores& scores : data.variants) {
    anyUnknown = anyUnknown || std::find(scores.byDay.begin(), scores.byDay.end(), kUnknown) !=
                                   scores.byDay.end();
    anyNoData = anyNoData || std::find(scores.byDay.begin(), scores.byDay.end(), kNoData) != scores.byDay.end();
  }
  painter.setFont(Font(kLabelPixels));
  const int legendBaseline = layout.legendTop_ + 13;
  painter.drawText(kMargin, legendBaseline, QStringLiteral("Dagwaarde:"));
  // The scores and the missing marker are always explained, the other two only where they occur.
  // The labels below test for 1 or higher first, so a marker must lie below 1 to get its own
  // words.
  std::vector<signed char> legend{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, kMissing};
  if (anyUnknown) legend.push_back(kUnknown);
  if (anyNoData) legend.push_back(kNoData);
  for (signed char value : legend) {
    const QRect swatch = layout.LegendSwatch(value);
    painter.fillRect(swatch, CellColour(value));
    const QString label = value >= 1            ? QString::number(value)
                          : value == kMissing  ? QStringLiteral("geen dagwaarde (waarden ontbreken)")
                          : value == kNoData   ? QStringLiteral("geen gegevens (gat in de reeks)")
                                               : QStringLiteral("? (buiten bereik)");
    painter.drawText(swatch.right() + 5, legendBaseline, label);
  }

  const int years = YearsShown(data);
  for (std::size_t v = 0; v < data.variants.size(); ++v) {
    const VariantScores& scores = data.variants[v];
    const int blockTop = layout.blocksTop_ + static_cast<int>(v) * layout.blockHeight_;
    const int calendarTop = blockTop + kCaptionHeight + kMonthLabelHeight;

    painter.setFont(Font(15, true));
    painter.drawText(layout.calendarLeft_, blockTop + 16, Heading(scores.variant));
    painter.drawText(layout.calendarLeft_, calendarTop + years * layout.cellHeight_ + 26,
                     QStringLiteral("Gemiddelde per maand over de jaren die eronder staan"));
    painter.setFont(Font(kLabelPixels));
    painter.drawText(layout.yearMeansLeft_, calendarTop - 4, QStringLiteral("gem."));

    painter.setFont(Font(kLabelPixels));
    for (std::size_t month = 0; month < 12; ++month) {
      painter.drawText(layout.calendarLeft_ + kMonthColumn[month] * kCellWidth,
                       calendarTop - 4, MonthName(static_cast<int>(month) + 1));
    }
    // Skips rows by the step the layout chose, so that the labels do not overlap when the rows are
    // thin.
    for (int row = 0; row < years; row += layout.yearLabelStep_) {
      const int top = calendarTop + row * layout.cellHeight_;
      painter.drawText(QRect(kMargin, top, kYearLabelWidth - 6, kLabelPixels + 4),
                       Qt::AlignRight | Qt::AlignTop, QString::number(data.first.year() + row));
    }

    // Cells, a run of equal colour in a row as one rectangle (keeps the SVG
    // small).
    QDate runStart;
    signed char runValue = kNoRow;
    // Paints the run collected so far, up to and including runEnd. Days without a row are not
    // painted and stay white; the same test covers the first call, when there is no run yet and
    // runEnd is not a valid date.
    const auto flush = [&](QDate runEnd) {
      if (runValue == kNoRow || !runStart.isValid()) return;
      const QRect first = layout.Cell(v, runStart);
      const QRect last = layout.Cell(v, runEnd);
      painter.fillRect(first.united(last), CellColour(runValue));
    };
    QDate previous;
    for (std::size_t i = 0; i < scores.byDay.size(); ++i) {
      const QDate date = data.first.addDays(static_cast<qint64>(i));
      const signed char value = scores.byDay[i];
      // The year has to match as well: a 7 on 31 December and a 7 on 1 January lie in different
      // rows, and one rectangle around both would cover two whole rows.
      const bool continues = value == runValue && previous.isValid() &&
                             date.year() == previous.year();
      if (!continues) {
        flush(previous);
        runStart = date;
        runValue = value;
      }
      previous = date;
    }
    // The last run has no following day to end it, so it is painted here.
    flush(previous);

    // Each year's mean at the end of its row: its value on its colour, as
    // large as the row allows. A year the rows do not cover whole is pale
    // and starred, and the caption says which days it holds: it is no
    // year's mean to set beside the others.
    const std::vector<std::optional<double>> yearMeans = YearMeans(data, scores);
    const std::vector<std::optional<std::pair<QDate, QDate>>> parts = PartYears(data, scores);
    // One pixel under the row height, within 7 to 13: rows of 10 give text of 9 pixels, and rows
    // of 40 stay at 13.
    painter.setFont(Font(std::clamp(layout.cellHeight_ - 1, 7, kLabelPixels)));
    QStringList partly;
    for (int row = 0; row < years; ++row) {
      const std::optional<double> mean = yearMeans[static_cast<std::size_t>(row)];
      if (!mean) continue;
      const auto& part = parts[static_cast<std::size_t>(row)];
      const QRect box = layout.YearMeanBar(v, row);
      // The colour follows the rounded mean, so 6.5 is drawn as a 7, while the text shows the mean
      // itself. Clamping keeps it on the score palette.
      QColor colour = CellColour(static_cast<signed char>(std::clamp<long>(std::lround(*mean), 1, 10)));
      if (part) {
        colour = Pale(colour);
        const auto dayMonth = [](QDate date) { return QString::number(date.day()) + u' ' + MonthName(date.month()); };
        partly.push_back(QStringLiteral("%1 alleen %2 t/m %3")
                             .arg(data.first.year() + row)
                             .arg(dayMonth(part->first), dayMonth(part->second)));
      }
      painter.fillRect(box, colour);
      // The text colour is chosen for each background, as the palette runs from dark to light.
      // That is why the pen is set back to black after the loop.
      painter.setPen(TextOn(colour));
      painter.drawText(box, Qt::AlignCenter, MeanText(*mean) + (part ? QStringLiteral("*") : QString()));
    }
    if (!partly.isEmpty()) {
      painter.setPen(Qt::black);
      painter.setFont(Font(kLabelPixels));
      // This line sits 10 pixels under the last row and the bars' caption 26, so both fit in the
      // 40 pixels of kBarsCaption.
      painter.drawText(layout.calendarLeft_, calendarTop + years * layout.cellHeight_ + 10,
                       QStringLiteral("* gemiddelde van een deel van het jaar: ") + partly.join(QStringLiteral(", ")));
    }
    painter.setPen(Qt::black);
    painter.setFont(Font(kLabelPixels));

    // The month means as bars with their values.
    const std::array<std::optional<double>, 12> means = MonthMeans(data, scores);
    const auto monthYears = MonthYears(data, scores);
    for (int month = 1; month <= 12; ++month) {
      const QRect full = layout.MonthBar(v, month);
      painter.setPen(QColor(0x80, 0x80, 0x80));
      painter.drawLine(full.left() - 2, full.bottom(), full.right() + 2, full.bottom());
      painter.setPen(Qt::black);
      painter.drawText(QRect(full.left() - 6, full.bottom() + 2, full.width() + 12, 16),
                       Qt::AlignHCenter | Qt::AlignTop,
                       MonthName(month));
      // The years under the month name are written in a smaller font, and the normal one is
      // restored at once for the value above the bar and for the next month.
      if (const auto& span = monthYears[static_cast<std::size_t>(month - 1)]) {
        painter.setFont(Font(11));
        painter.drawText(QRect(full.left() - 8, full.bottom() + 18, full.width() + 16, 14),
                         Qt::AlignHCenter | Qt::AlignTop, YearsText(span->first, span->second));
        painter.setFont(Font(kLabelPixels));
      }
      const std::optional<double> mean = means[static_cast<std::size_t>(month - 1)];
      if (!mean) continue;
      // A mean of 10 fills the whole 94 pixels; 6.1 gives 57.
      const int height = static_cast<int>(std::lround(*mean / 10 * full.height()));
      // QRect's bottom() is the last row inside the rectangle, so the + 1 makes the bar end
      // exactly on the base line instead of one pixel above it.
      const QRect bar(full.left(), full.bottom() - height + 1, full.width(), height);
      painter.fillRect(bar, CellColour(static_cast<signed char>(std::clamp<long>(std::lround(*mean), 1, 10))));
      painter.drawText(QRect(full.left() - 6, bar.top() - 16, full.width() + 12, 15),
                       Qt::AlignHCenter | Qt::AlignBottom, MeanText(*mean));
    }
  }
}

// Picks the form of the picture and passes on what SavePicture returns; a refusal comes back as a
// text of its own.
QString Save(const CalendarData& data, const QString& path) {
  const int years = YearsShown(data);
  // Each year of each variant needs a row of at least one pixel, so more rows than half of
  // kMaxSide are refused before a layout is made. Five years in three variants count as 15 rows.
  if (years * static_cast<int>(data.variants.size()) > CalendarLayout::kMaxSide / 2) {
    return QStringLiteral("de periode is te lang voor één plaatje (%1 jaar)").arg(years);
  }
  if (IsShortSpan(data)) {
    return SavePicture(path, WeekSize(data), WeekTitle(data), QStringLiteral("Dagwaarde per dag"),
                       [&data](QPainter& painter) { DrawWeek(painter, data); });
  }
  // This layout serves only for the size; Draw makes its own from the same data.
  return SavePicture(path, CalendarLayout(data).Size(), Title(data),
                     QStringLiteral("Dagwaarde per dag en gemiddelde per maand"),
                     [&data](QPainter& painter) { Draw(painter, data); });
}

}  // namespace pictures
