/*
 * Lays out and paints two pictures with QPainter: stacked columns of ensemble members by grade per
 * day, and bars of a score by lead with a table of figures beneath. Both have a function for the
 * title, the size, the drawing and the saving; saving hands the first two and a paint callback to
 * SavePicture. Size and drawing add up the same constants and block heights separately, so a
 * change to the layout has to reach both. Vertically both run heading, legend, then one block per
 * variant. The painter's pen and font are the state that the steps share, so a step sets what it
 * needs before drawing.
 */
#include "odds_picture.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

#include "calendar_picture.h"
#include "odds_check.h"
#include "picture_file.h"

namespace pictures {
namespace {

constexpr int kMargin = 24;
// Holds the legend of DrawOdds, whose last line has its baseline 92 pixels down; a line added
// there needs more room here, or the first block runs into it.
constexpr int kLegend = 106;
constexpr int kCaption = 30;
constexpr int kPlotHeight = 240;
constexpr int kDayLine = 16;
constexpr int kDayLines = 7;  // date, median, two chances with their normals, members
// The 4 is the gap between the foot of the columns and the first text line, which DrawOddsPanel
// adds again when it places the lines: 4 + 7 * 16 = 116.
constexpr int kDayLabels = 4 + kDayLines * kDayLine;
constexpr int kAxis = 44;
constexpr int kColumn = 72;
// Also carries the ticks of the normal, 8 pixels on either side of a column, and lets the text
// under a column run 72 + 34 = 106 pixels wide.
constexpr int kColumnGap = 34;
constexpr int kBlockGap = 16;
// A segment shows its number of members from this height on.
constexpr int kCountRoom = 13;

const QColor kGrid{0xdd, 0xdd, 0xdd};
const QColor kAxisText{0x60, 0x60, 0x60};
const QColor kNoGrade{0xee, 0xee, 0xee};
const QColor kNormalMark{0x20, 0x20, 0x20};

// Monday first, to match QDate::dayOfWeek, which counts from 1 for Monday to 7 for Sunday.
const std::array<QString, 7> kWeekdays{
    QStringLiteral("ma"), QStringLiteral("di"), QStringLiteral("wo"), QStringLiteral("do"),
    QStringLiteral("vr"), QStringLiteral("za"), QStringLiteral("zo")};

// Starts at 1, so that a picture without days still gets the width of one column.
std::size_t MostDays(const OddsData& data) {
  std::size_t days = 1;
  for (const VariantOdds& variant : data.variants) days = std::max(days, variant.days.size());
  return days;
}

// 30 + 20 + 240 + 116 + 16 = 422 pixels. The 20 is the space DrawOddsPanel leaves above the plot,
// where the upper half of the "100 %" label falls.
int OddsBlockHeight() { return kCaption + 20 + kPlotHeight + kDayLabels + kBlockGap; }

// "50 %": a share of whole percents, halves up.
QString Percent(int count, int of) {
  // Whole-number arithmetic, with half the divisor added before dividing: 1 of 8 gives (200 + 8) /
  // 16 = 13, from 12.5. `of` must not be 0; the callers test their total first. Shares are rounded
  // one by one, so a set of them need not add up to 100.
  return QStringLiteral("%1 %").arg((200 * count + of) / (2 * of));
}

// The members (or days) with a grade from `from` to `to`.
int Between(const std::array<int, 10>& of, int from, int to) {
  // Both ends are grades from 1 to 10 and both count: 7 to 10 adds the elements 6 up to and
  // including 9.
  return std::accumulate(of.begin() + (from - 1), of.begin() + to, 0);
}

// The smallest grade that at least half of the graded members have or
// stay below; none when no member was graded.
std::optional<int> Median(const OddsDay& day) {
  // With an even split the lower grade wins: of 50 members, 25 at 6 or below and 25 above, 2 * 25
  // >= 50 already holds at 6. The test on `scored` in the loop keeps an ungraded day from
  // returning 1, as 0 >= 0 would hold at once.
  const int scored = std::accumulate(day.of.begin(), day.of.end(), 0);
  int atMost = 0;
  for (int g = 1; g <= 10 && scored > 0; ++g) {
    atMost += day.of[static_cast<std::size_t>(g - 1)];
    if (2 * atMost >= scored) return g;
  }
  return std::nullopt;
}

QString Period(const OddsData& data) {
  // Goes through all days of all variants, so neither needs to be in order of date. An invalid
  // QDate stands for "none yet".
  QDate first;
  QDate last;
  for (const VariantOdds& variant : data.variants) {
    for (const OddsDay& day : variant.days) {
      if (!first.isValid() || day.date < first) first = day.date;
      if (!last.isValid() || day.date > last) last = day.date;
    }
  }
  if (!first.isValid()) return {};
  return first == last ? DayText(first) : DayText(first) + QStringLiteral(" t/m ") + DayText(last);
}

// "juni (1991 t/m 2020)", or "juni en juli (1991 t/m 2020; in juli maar 26
// van de 30 jaren)": the months whose normal the picture shows, and the
// years a normal holds where it lacks some; empty when no day has a normal.
QString NormalMonths(const OddsData& data) {
  constexpr std::array<const char*, 12> kMonths{"januari", "februari", "maart",     "april",
                                                "mei",     "juni",     "juli",      "augustus",
                                                "september", "oktober", "november", "december"};
  // The map sorts by month number, so the names come out in calendar order whatever the order of
  // the days.
  std::map<int, int> years;  // by month: the fewest years of its normals
  for (const VariantOdds& variant : data.variants) {
    for (const OddsDay& day : variant.days) {
      if (!day.normal) continue;
      // The first day of a month inserts its number of years; a later one can only lower it, so
      // the text states the poorest normal shown for that month.
      const auto [at, added] = years.try_emplace(day.date.month(), day.normalYears);
      if (!added) at->second = std::min(at->second, day.normalYears);
    }
  }
  if (years.empty()) return {};
  QString months;
  QString fewer;
  std::size_t i = 0;
  for (const auto& [month, held] : years) {
    const QString name = QString::fromLatin1(kMonths[static_cast<std::size_t>(month - 1)]);
    // No separator before the first name, " en " before the last and a comma between the others:
    // "juni, juli en augustus".
    months += (i == 0 ? QString() : i + 1 == years.size() ? QStringLiteral(" en ") : QStringLiteral(", ")) + name;
    // 1991 up to and including 2020 is 30 years; a month that has them all gets no remark.
    if (held < 30) {
      fewer += QStringLiteral("; in %1 maar %2 van de 30 jaren").arg(name).arg(held);
    }
    ++i;
  }
  return months + QStringLiteral(" (1991 t/m 2020") + fewer + QStringLiteral(")");
}

// Paints one variant, with `top` just under its caption. The order matters, since later paint
// covers earlier: grid, segments, the normal's mark, then the numbers.
void DrawOddsPanel(QPainter& painter, int left, int top, const VariantOdds& variant) {
  const int plotLeft = left + kAxis;
  const int plotTop = top + 20;
  const int width = static_cast<int>(variant.days.size()) * (kColumn + kColumnGap);
  // Turns a share from 0 to 1 into a height on the plot, with y growing downwards: 0 is the foot,
  // 1 the top, and 0.25 lies 60 of the 240 pixels above the foot.
  const auto yOf = [&](double share) {
    return plotTop + kPlotHeight - static_cast<int>(std::lround(share * kPlotHeight));
  };
  painter.setFont(PictureFont(12));
  for (int percent : {0, 25, 50, 75, 100}) {
    painter.setPen(kGrid);
    painter.drawLine(plotLeft, yOf(percent / 100.0), plotLeft + width, yOf(percent / 100.0));
    painter.setPen(kAxisText);
    painter.drawText(QRect(left, yOf(percent / 100.0) - 9, kAxis - 6, 18),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 %").arg(percent));
  }
  for (std::size_t d = 0; d < variant.days.size(); ++d) {
    const OddsDay& day = variant.days[d];
    // Half a gap on either side centres the column in its slot of 106 pixels.
    const int x = plotLeft + static_cast<int>(d) * (kColumn + kColumnGap) + kColumnGap / 2;
    const int scored = std::accumulate(day.of.begin(), day.of.end(), 0);
    // A full grey column tells "nobody graded" apart from an empty plot. The loop below is skipped
    // in this case, so it never divides by 0.
    if (scored == 0) {
      painter.fillRect(QRect(x, plotTop, kColumn, kPlotHeight), kNoGrade);
    }
    // The grades stacked, each segment set off in white and carrying its
    // number of members where it is tall enough; the numbers come last, so
    // that the normal's mark never hides one.
    struct Segment {
      QRect rect;
      QColor fill;
      int count;
    };
    std::vector<Segment> segments;
    // The members stacked so far. A segment's edges come from this running total and not from its
    // own rounded height, so neighbours meet exactly. With 50 members, 10 at grade 5 and 20 at
    // grade 6, the first runs from 0 to 48 pixels above the foot and the second from 48 to 144.
    int below = 0;
    for (int g = 1; g <= 10 && scored > 0; ++g) {
      const int count = day.of[static_cast<std::size_t>(g - 1)];
      // A grade nobody gave makes no segment, and so leaves no stray white line either.
      if (count == 0) continue;
      const int bottom = yOf(static_cast<double>(below) / scored);
      below += count;
      const int topY = yOf(static_cast<double>(below) / scored);
      segments.push_back({QRect(x, topY, kColumn, bottom - topY),
                          CellColour(static_cast<signed char>(g)), count});
      painter.fillRect(segments.back().rect, segments.back().fill);
      painter.setPen(QPen(Qt::white, 2));
      painter.drawLine(segments.back().rect.topLeft(), segments.back().rect.topRight());
    }
    // The normal: where 7 or higher begins on a normal day of the month; a
    // thin line across, thick ticks beside the column.
    if (day.normal) {
      // The normal counts days, not members, so it is divided by its own total. A normal filled
      // with zeros is treated as none.
      const int days = std::accumulate(day.normal->begin(), day.normal->end(), 0);
      if (days > 0) {
        // The share of days with 1 to 6 is the height at which 7 begins. With 540 of 900 such days
        // the mark lies at 0.6, or 144 pixels above the foot, and compares directly with the edge
        // between 6 and 7 in the column.
        const int y = yOf(static_cast<double>(Between(*day.normal, 1, 6)) / days);
        painter.fillRect(QRect(x, y - 1, kColumn, 2), kNormalMark);
        painter.fillRect(QRect(x - 8, y - 2, 8, 4), kNormalMark);
        painter.fillRect(QRect(x + kColumn, y - 2, 8, 4), kNormalMark);
      }
    }
    painter.setFont(PictureFont(11, true));
    for (const Segment& segment : segments) {
      // Whether a number fits depends on the size of the ensemble: with 50 members one takes 4.8
      // pixels, so numbers appear from 3 members on, at 14 pixels or more.
      if (segment.rect.height() < kCountRoom) continue;
      const QRect label = painter.fontMetrics().boundingRect(QString::number(segment.count));
      // A patch in the segment's own colour, 3 pixels wider than the digits on both sides, which
      // wipes out the normal's mark where it would run through them.
      const QRect back(segment.rect.center().x() - label.width() / 2 - 3,
                       segment.rect.center().y() - label.height() / 2, label.width() + 6,
                       label.height());
      // Clipped to the segment without its top row, so that the patch neither spills into a
      // neighbour nor covers the start of the white dividing line.
      painter.fillRect(back & segment.rect.adjusted(0, 1, 0, 0), segment.fill);
      painter.setPen(TextOn(segment.fill));
      painter.drawText(segment.rect, Qt::AlignCenter, QString::number(segment.count));
    }
    // Under the column: the day, its median, the chances of 7 or higher
    // and of a fine day beside their normals, and the members graded.
    const std::optional<int> median = Median(day);
    // Stays 0 both without a normal and with an empty one. The lambda below relies on that: above
    // 0 means that day.normal may be read and that Percent has a divisor.
    const int normalDays =
        day.normal ? std::accumulate(day.normal->begin(), day.normal->end(), 0) : 0;
    const auto normalText = [&](int from, int to) {
      return normalDays > 0
                 ? QStringLiteral("normaal ") + Percent(Between(*day.normal, from, to), normalDays)
                 : QStringLiteral("geen normaal");
    };
    // The date must be valid: QDate gives 0 for an invalid one, which would index before the first
    // weekday.
    const int weekday = day.date.dayOfWeek();
    // The place in this array fixes both the height and the style of a line. A text that does not
    // apply stays as an empty string instead of being dropped, so that the lines of neighbouring
    // columns stay level.
    const std::array<QString, kDayLines> lines{
        kWeekdays[static_cast<std::size_t>(weekday - 1)] + u' ' + QString::number(day.date.day()) +
            u' ' + MonthName(day.date.month()),
        median ? QStringLiteral("mediaan %1").arg(*median) : QString(),
        scored > 0 ? QStringLiteral("7 of hoger: ") + Percent(Between(day.of, 7, 10), scored)
                   : QString(),
        normalText(7, 10),
        scored > 0 ? QStringLiteral("mooi: ") + Percent(Between(day.of, 8, 10), scored) : QString(),
        normalText(8, 10),
        scored == day.members ? QStringLiteral("%1 leden").arg(day.members)
                              : QStringLiteral("%1 van %2 leden").arg(scored).arg(day.members)};
    for (std::size_t line = 0; line < lines.size(); ++line) {
      const bool chance = line == 2 || line == 4;
      painter.setPen(line == 3 || line == 5 || line == 6 ? kAxisText : Qt::black);
      painter.setFont(PictureFont(line == 0 ? 12 : 11, chance));
      painter.drawText(QRect(x - kColumnGap / 2, plotTop + kPlotHeight + 4 +
                                                      static_cast<int>(line) * kDayLine,
                             kColumn + kColumnGap, kDayLine),
                       Qt::AlignHCenter | Qt::AlignTop, lines[line]);
    }
  }
}

}  // namespace

// OddsSize measures this text as well, so a longer title can widen the picture. The caption of a
// variant appears only when there is exactly one.
QString OddsTitle(const OddsData& data) {
  QString title =
      QStringLiteral("Kans op elke dagwaarde, ") + PlaceText(data.station, data.stationName);
  title +=
      QStringLiteral(", ") + (data.variants.size() == 1 ? Caption(data.variants.front().variant)
                                                        : QStringLiteral("alle versies"));
  return title + QStringLiteral(", ") + Period(data);
}

// The widest of three things decides: the columns, a least width of 760, and the heading. Ten days
// need 48 + 44 + 10 * 106 = 1152 pixels. Without variants the height still holds one empty block.
QSize OddsSize(const OddsData& data) {
  const int variants = std::max(1, static_cast<int>(data.variants.size()));
  const int plot = kAxis + static_cast<int>(MostDays(data)) * (kColumn + kColumnGap);
  return {
      std::max({2 * kMargin + plot, 760, 2 * kMargin + HeadingWidth(OddsTitle(data), data.source)}),
      kMargin + kHeadingHeight + kLegend + variants * OddsBlockHeight() + kMargin};
}

void DrawOdds(QPainter& painter, const OddsData& data) {
  // White goes first over the whole area, because the drawing itself leaves most of the background
  // untouched.
  painter.fillRect(QRect(QPoint(), OddsSize(data)), Qt::white);
  DrawHeading(painter, kMargin, kMargin, OddsTitle(data), data.source);
  // The legend: the grades' colours, and what the columns say.
  const int legendTop = kMargin + kHeadingHeight;
  painter.setFont(PictureFont(14));
  painter.setPen(Qt::black);
  painter.drawText(kMargin, legendTop + 15, QStringLiteral("dagwaarde"));
  for (int g = 1; g <= 10; ++g) {
    // The swatches stand 34 pixels apart and are 28 wide, starting 76 pixels in, after the word
    // "dagwaarde". `noGrade` below repeats these numbers to land after the tenth.
    const QRect swatch(kMargin + 76 + (g - 1) * 34, legendTop + 2, 28, 16);
    const QColor fill = CellColour(static_cast<signed char>(g));
    painter.fillRect(swatch, fill);
    painter.setPen(TextOn(fill));
    painter.drawText(swatch, Qt::AlignCenter, QString::number(g));
  }
  const int noGrade = kMargin + 76 + 10 * 34 + 12;
  painter.fillRect(QRect(noGrade, legendTop + 2, 28, 16), kNoGrade);
  painter.setPen(Qt::black);
  painter.drawText(noGrade + 34, legendTop + 15, QStringLiteral("geen lid gaf een dagwaarde"));
  painter.drawText(kMargin, legendTop + 38,
                   QStringLiteral("Elke kolom: de leden van het ensemble naar hun dagwaarde, 1 "
                                  "onderaan; het getal in een vak is het aantal leden."));
  // Either text may wrap within a box that ends 79 pixels down the legend, which keeps it clear of
  // the line with its baseline at 92. The width comes from OddsSize, so a wider picture wraps
  // less.
  if (const QString months = NormalMonths(data); months.isEmpty()) {
    painter.drawText(QRect(kMargin, legendTop + 43, OddsSize(data).width() - 2 * kMargin, 36),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     QStringLiteral("Er is geen normaal van de maand om de kansen naast te zetten."));
  } else {
    // A small copy of the mark in the columns: a thin line with a thicker piece at each end.
    painter.fillRect(QRect(kMargin, legendTop + 51, 28, 2), kNormalMark);
    painter.fillRect(QRect(kMargin, legendTop + 50, 6, 4), kNormalMark);
    painter.fillRect(QRect(kMargin + 22, legendTop + 50, 6, 4), kNormalMark);
    painter.drawText(QRect(kMargin + 34, legendTop + 43, OddsSize(data).width() - 2 * kMargin - 34, 36),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     QStringLiteral("de normaal voor %1: tot de streep komen 1 t/m 6 op een gewone dag; "
                                    "begint 7 of hoger in een kolom lager, dan is de kans erop groter "
                                    "dan normaal.")
                         .arg(months));
  }
  painter.drawText(kMargin, legendTop + 92,
                   QStringLiteral("Mooi is 8 of hoger; de mediaan is de middelste dagwaarde van "
                                  "de leden."));
  for (std::size_t v = 0; v < data.variants.size(); ++v) {
    // The same sum as in OddsSize, with v blocks above this one.
    const int top = kMargin + kHeadingHeight + kLegend + static_cast<int>(v) * OddsBlockHeight();
    painter.setPen(Qt::black);
    painter.setFont(PictureFont(18, true));
    painter.drawText(kMargin, top + 20, Heading(data.variants[v].variant));
    DrawOddsPanel(painter, kMargin, top + kCaption, data.variants[v]);
  }
}

// The callback holds `data` by reference, so the data must stay alive until the painting is done.
QString SaveOdds(const OddsData& data, const QString& path) {
  return SavePicture(
      path, OddsSize(data), OddsTitle(data),
      QStringLiteral("De kans op elke dagwaarde per dag, naar de leden van het ensemble"),
      [&data](QPainter& painter) { DrawOdds(painter, data); });
}

namespace {

constexpr int kBar = 32;  // one bar; a lead has three
constexpr int kLeadGap = 16;
// 3 * 32 + 16 = 112 pixels from one lead to the next; the gap comes after the third bar.
constexpr int kLead = 3 * kBar + kLeadGap;
constexpr int kValueRoom = 18;
constexpr int kScorePlot = 200;
constexpr int kRowLabels = 150;  // the names of the rows under the bars
constexpr int kFigureRow = 18;
constexpr int kFigureRows = 6;  // lead, days, skill, brier_7 of the odds and of the climate, a warning
constexpr int kLegendLine = 22;
constexpr int kLegendLines = 7;  // the three sources and four lines of what the figures mean

// Indexed by the value of ScoredSource, as are the names below and the place of a bar within its
// lead. Reordering the enum without these arrays would give a source the wrong colour and name.
const std::array<QColor, 3> kSourceColours{QColor(0x00, 0x72, 0xB2), QColor(0xE6, 0x9F, 0x00),
                                           QColor(0xAA, 0xAA, 0xAA)};
const std::array<QString, 3> kSourceNames{
    QStringLiteral("kansen"),
    QStringLiteral("klimaat: de dagwaarden van die maand in 1991 t/m 2020"),
    QStringLiteral("gisteren: als verwachting met 100 % zekerheid de dagwaarde van de dag voordat de "
                   "kansen gemaakt werden")};
const QColor kTooFew{0xC0, 0x00, 0x00};
const QColor kGreyed{0x90, 0x90, 0x90};

// Leads count from 0, so the highest one plus 1 is the number of groups; at least 1, to keep some
// width without any bars.
int CheckLeads(const OddsCheckData& data) {
  int leads = 1;
  for (const VariantScoreBars& variant : data.variants) {
    for (const ScoreBar& bar : variant.bars) leads = std::max(leads, bar.lead + 1);
  }
  return leads;
}

// The top of the axis: the highest score rounded up to a tenth, at least
// 0.1.
double AxisTop(const OddsCheckData& data) {
  double top = 0.1;
  for (const VariantScoreBars& variant : data.variants) {
    for (const ScoreBar& bar : variant.bars) {
      // A score of 0.23 becomes ceil(2.3) / 10 = 0.3. The tiny subtraction keeps a score that is a
      // whole tenth, but for floating-point noise, from jumping to the next tenth.
      if (bar.rps) top = std::max(top, std::ceil(*bar.rps * 10 - 1e-9) / 10);
    }
  }
  return top;
}

// The 4 is the gap between the bars and the figures, which DrawScorePanel repeats: 30 + 18 + 200 +
// 4 + 6 * 18 + 16 = 376.
int CheckBlockHeight() {
  return kCaption + kValueRoom + kScorePlot + 4 + kFigureRows * kFigureRow + kBlockGap;
}
int CheckBlocksTop() { return kMargin + kHeadingHeight + kLegendLines * kLegendLine + 10; }

// QString::number writes a decimal point whatever the locale, so replacing it is enough to get the
// Dutch comma.
QString Decimal(double value, int decimals) {
  return QString::number(value, 'f', decimals).replace(u'.', u',');
}

// The bar of a lead and source; none when the figures lack it.
const ScoreBar* BarOf(const VariantScoreBars& variant, int lead, ScoredSource source) {
  // Returns the first match as a pointer into `variant.bars`, valid as long as that vector is not
  // changed. Callers must expect nullptr.
  for (const ScoreBar& bar : variant.bars) {
    if (bar.lead == lead && bar.source == source) return &bar;
  }
  return nullptr;
}

// One variant: the rps by lead of the three sources as bars, with their
// values; under them, per lead, the days, the odds' skill against the
// climate and the brier_7 of the odds and of the climate.
void DrawScorePanel(QPainter& painter, int top, const VariantScoreBars& variant, int leads,
                    double axisTop) {
  // The value room lies above the plot, so that a bar reaching the top of the axis still has space
  // for its number.
  const int plotTop = top + kCaption + kValueRoom;
  const int plotLeft = kMargin + kRowLabels;
  // AxisTop gives at least 0.1, so the division is sound. On an axis up to 0.3 a score of 0.15
  // stands 100 pixels high.
  const auto yOf = [&](double value) {
    return plotTop + kScorePlot - static_cast<int>(std::lround(value / axisTop * kScorePlot));
  };
  painter.setFont(PictureFont(12));
  // Five lines at quarters of the axis. Three decimals are needed because a quarter of a tenth is
  // 0.025.
  for (int step = 0; step <= 4; ++step) {
    const double value = axisTop * step / 4;
    painter.setPen(kGrid);
    painter.drawLine(plotLeft, yOf(value), plotLeft + leads * kLead, yOf(value));
    painter.setPen(kAxisText);
    painter.drawText(QRect(plotLeft - kAxis, yOf(value) - 9, kAxis - 6, 18),
                     Qt::AlignRight | Qt::AlignVCenter, Decimal(value, 3));
  }
  // What the axis shows, along it.
  painter.save();
  // After the turn the text runs upwards, and the origin lies halfway up the plot, so a box
  // centred on it and as long as the plot is high centres the words along the axis. The restore
  // afterwards undoes the turn; without it all that follows would be drawn sideways.
  painter.translate(kMargin + 40, plotTop + kScorePlot / 2);
  painter.rotate(-90);
  painter.setPen(kAxisText);
  painter.setFont(PictureFont(12));
  painter.drawText(QRect(-kScorePlot / 2, -10, kScorePlot, 20), Qt::AlignCenter,
                   QStringLiteral("rps: de fout, lager is beter"));
  painter.restore();
  for (const ScoreBar& bar : variant.bars) {
    const auto s = static_cast<std::size_t>(bar.source);
    // The place follows from lead and source, not from the order of the bars: lead 2 of the
    // climate starts 2 * 112 + 32 = 256 pixels in. A source without a score thus leaves its place
    // empty and shifts nothing.
    const int x = plotLeft + bar.lead * kLead + static_cast<int>(s) * kBar;
    if (!bar.rps) continue;
    const int y = yOf(*bar.rps);
    painter.fillRect(QRect(x + 1, y, kBar - 2, plotTop + kScorePlot - y), kSourceColours[s]);
    painter.setPen(Qt::black);
    painter.setFont(PictureFont(10));
    painter.drawText(QRect(x - 2, y - kValueRoom, kBar + 4, kValueRoom - 1),
                     Qt::AlignHCenter | Qt::AlignBottom, Decimal(*bar.rps, 3));
  }
  // The row numbers tested below refer to this order. The last row has no name, since it holds
  // just the warning.
  const std::array<QString, kFigureRows> names{
      QStringLiteral("dagen vooruit"), QStringLiteral("dagen getoetst"),
      QStringLiteral("beter dan klimaat"), QStringLiteral("brier_7 kansen"),
      QStringLiteral("brier_7 klimaat"), QString()};
  const int figuresTop = plotTop + kScorePlot + 4;
  for (std::size_t row = 0; row < names.size(); ++row) {
    const int y = figuresTop + static_cast<int>(row) * kFigureRow;
    painter.setPen(Qt::black);
    painter.setFont(PictureFont(12));
    painter.drawText(QRect(kMargin, y, kRowLabels - 8, kFigureRow), Qt::AlignLeft | Qt::AlignTop,
                     names[row]);
    for (int lead = 0; lead < leads; ++lead) {
      const ScoreBar* odds = BarOf(variant, lead, ScoredSource::kOdds);
      const ScoreBar* climate = BarOf(variant, lead, ScoredSource::kClimate);
      QString text;
      // Too few days: the count red, the skill grey and not bold, and said.
      const bool tooFew = odds != nullptr && odds->days < summaries::kTrustedDays;
      QColor colour = Qt::black;
      bool bold = false;
      if (row == 0) text = QString::number(lead);
      if (row == 1 && odds != nullptr) {
        text = QString::number(odds->days);
        colour = tooFew ? kTooFew : Qt::black;
        bold = tooFew;
      }
      if (row == 2 && odds != nullptr && odds->betterThanClimate) {
        // Only a gain gets a sign added; a negative number brings its own minus and 0 stays bare.
        text = (*odds->betterThanClimate > 0 ? QStringLiteral("+") : QString()) +
               QString::number(*odds->betterThanClimate) + QStringLiteral(" %");
        colour = tooFew ? kGreyed : Qt::black;
        bold = !tooFew;
      }
      // Picks whose brier this row shows; in other rows the pointer is null and the text set above
      // stands.
      const ScoreBar* brier = row == 3 ? odds : row == 4 ? climate : nullptr;
      if (brier != nullptr && brier->brier) text = Decimal(*brier->brier, 3);
      if (row == 5 && tooFew) {
        text = QStringLiteral("te weinig dagen");
        colour = kGreyed;
      }
      painter.setPen(colour);
      painter.setFont(PictureFont(12, bold));
      // As wide as the three bars without the gap after them, so the figure is centred under the
      // bars.
      painter.drawText(QRect(plotLeft + lead * kLead, y, 3 * kBar, kFigureRow),
                       Qt::AlignHCenter | Qt::AlignTop, text);
    }
  }
}

}  // namespace

QString OddsCheckTitle(const OddsCheckData& data) {
  QString title =
      QStringLiteral("Hoe goed waren de kansen, ") + PlaceText(data.station, data.stationName);
  title +=
      QStringLiteral(", ") + (data.variants.size() == 1 ? Caption(data.variants.front().variant)
                                                        : QStringLiteral("alle versies"));
  return title + QStringLiteral(", ") + data.period;
}

// Seven leads need 48 + 150 + 7 * 112 = 982 pixels, so the least width of 1000 still holds; from
// eight on the bars can widen the picture.
QSize OddsCheckSize(const OddsCheckData& data) {
  const int variants = std::max(1, static_cast<int>(data.variants.size()));
  const int plot = kRowLabels + CheckLeads(data) * kLead;
  return {std::max({2 * kMargin + plot, 1000,
                    2 * kMargin + HeadingWidth(OddsCheckTitle(data), data.source)}),
          CheckBlocksTop() + variants * CheckBlockHeight() + kMargin};
}

void DrawOddsCheck(QPainter& painter, const OddsCheckData& data) {
  painter.fillRect(QRect(QPoint(), OddsCheckSize(data)), Qt::white);
  DrawHeading(painter, kMargin, kMargin, OddsCheckTitle(data), data.source);
  const int legendTop = kMargin + kHeadingHeight;
  painter.setFont(PictureFont(14));
  for (std::size_t s = 0; s < 3; ++s) {
    const int y = legendTop + static_cast<int>(s) * kLegendLine;
    painter.fillRect(QRect(kMargin, y + 2, 18, 16), kSourceColours[s]);
    painter.setPen(Qt::black);
    painter.drawText(kMargin + 24, y + 15, kSourceNames[s]);
  }
  const std::array<QString, 4> explained{
      QStringLiteral("rps (de staven): hoe ver de kansen naast de dagwaarde van de dag zaten, over alle "
                     "dagwaarden samen; 0 is zeker en juist, lager is beter."),
      QStringLiteral("beter dan klimaat: hoeveel kleiner de fout is dan met alleen de normaal van de "
                     "maand; 0 % is even goed, minder is slechter."),
      QStringLiteral("brier_7: dezelfde fout, alleen voor de vraag \"7 of hoger?\"; 0 is zeker en juist."),
      QStringLiteral("Minder dan %1 dagen getoetst (rood) is te weinig om op te vertrouwen: de rest "
                     "staat er dan grijs.")
          .arg(summaries::kTrustedDays)};
  painter.setFont(PictureFont(13));
  for (std::size_t line = 0; line < explained.size(); ++line) {
    // The line about too few days is in the red that the table gives such a count, so it doubles
    // as the key to that colour.
    painter.setPen(line == 3 ? kTooFew : Qt::black);
    painter.drawText(kMargin, legendTop + static_cast<int>(3 + line) * kLegendLine + 15, explained[line]);
  }
  // Taken over all variants and passed to each panel, so that equal heights mean equal scores from
  // one variant to the next.
  const int leads = CheckLeads(data);
  const double axisTop = AxisTop(data);
  for (std::size_t v = 0; v < data.variants.size(); ++v) {
    const int top = CheckBlocksTop() + static_cast<int>(v) * CheckBlockHeight();
    painter.setPen(Qt::black);
    painter.setFont(PictureFont(18, true));
    painter.drawText(kMargin, top + 20, Heading(data.variants[v].variant));
    DrawScorePanel(painter, top, data.variants[v], leads, axisTop);
  }
}

QString SaveOddsCheck(const OddsCheckData& data, const QString& path) {
  return SavePicture(
      path, OddsCheckSize(data), OddsCheckTitle(data),
      QStringLiteral("De rps van de kansen, het klimaat en gisteren, per dag vooruit"),
      [&data](QPainter& painter) { DrawOddsCheck(painter, data); });
}

}  // namespace pictures
