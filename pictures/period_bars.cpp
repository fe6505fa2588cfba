/*
 * Paints the mean grade per period with its rank, as bars for years and seasons and as a grid of
 * years by months for months. The form of the period texts decides which, and that one choice
 * steers title, size, legend and panels. BarsSize and DrawBars both build on the same functions
 * for pitch, panel and block height, so the layout is changed there and not in one of the two. The
 * bars of a variant are expected oldest first: the title takes its range from the two ends, and
 * the last of a group gets the black frame.
 */
#include "period_bars.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "calendar_picture.h"
#include "picture_file.h"

namespace pictures {
namespace {

constexpr int kMargin = 24;
// Fixed for all kinds, although the fifth line, the colour scale, is drawn for months only; the
// blocks then start at the same height in every picture.
constexpr int kLegend = 132;      // five lines of legend under the heading
constexpr int kMinWidth = 760;
constexpr int kCaption = 30;      // a variant's caption
constexpr int kPanelCaption = 24;  // "zomer"
constexpr int kPlotHeight = 180;
constexpr int kValueRoom = 18;    // the mean above the highest bar
constexpr int kLabels = 38;       // the period and its rank under a bar
constexpr int kAxis = 30;         // the score scale left of the bars
constexpr int kMaxPitch = 40;
constexpr int kGridLabel = 48;    // a grid row's year
constexpr int kGridHeader = 22;   // the grid's month names
constexpr int kGridCellWidth = 64;
constexpr int kMaxGridRow = 34;
constexpr int kMinGridRow = 16;
constexpr int kBlockGap = 20;

// Blue for the best, orange for the worst: told apart with any colour
// vision; grey for the others.
const QColor kBar{0x99, 0x99, 0x99};
// These two colours also mark the rank under a bar, the frame in the grid and the swatches of the
// legend, all through MarkColour or these names.
const QColor kBest{0x00, 0x72, 0xB2};
const QColor kWorst{0xE6, 0x9F, 0x00};
const QColor kOpen{0x70, 0x70, 0x70};
const QColor kLatest{0x00, 0x00, 0x00};

// Must equal the part after the dash in a period text, since DrawBars compares the two literally;
// a season spelled otherwise would land in no panel. The order is that of the panels.
constexpr std::array<const char*, 4> kSeasons{"lente", "zomer", "herfst", "winter"};

enum class Kind { kYear, kSeason, kMonth };

// The first bar found decides for the whole data, so kinds cannot be mixed. "1991-07" has a digit
// after the dash and is a month, "1991-zomer" a season, "1991" a year; without bars the answer is
// year. The length is tested before a character is read, so a short text is not read past its end.
Kind KindOf(const BarsData& data) {
  for (const VariantBars& variant : data.variants) {
    for (const PeriodBar& bar : variant.bars) {
      if (bar.period.size() == 7 && bar.period[4] == u'-' && bar.period[5].isDigit()) return Kind::kMonth;
      if (bar.period.size() > 5 && bar.period[4] == u'-') return Kind::kSeason;
      return Kind::kYear;
    }
  }
  return Kind::kYear;
}

int YearOf(const PeriodBar& bar) { return bar.period.left(4).toInt(); }
// Holds for month periods only; the grid uses the result as an index from 1 to 12.
int MonthOf(const PeriodBar& bar) { return bar.period.mid(5, 2).toInt(); }
QString SeasonOf(const PeriodBar& bar) { return bar.period.mid(5); }

// The years a variant's periods cover, oldest first.
std::vector<int> Years(const VariantBars& variant) {
  // Seasons and months repeat their year, so duplicates are removed; std::unique drops neighbours
  // only, hence the sort before it.
  std::vector<int> years;
  for (const PeriodBar& bar : variant.bars) years.push_back(YearOf(bar));
  std::sort(years.begin(), years.end());
  years.erase(std::unique(years.begin(), years.end()), years.end());
  return years;
}

// At least 1, because GridRow divides by it.
int MostYears(const BarsData& data) {
  int most = 1;
  for (const VariantBars& variant : data.variants) {
    most = std::max(most, static_cast<int>(Years(variant).size()));
  }
  return most;
}

int MostBars(const BarsData& data) {
  std::size_t most = 1;
  for (const VariantBars& variant : data.variants) most = std::max(most, variant.bars.size());
  return static_cast<int>(most);
}

int Variants(const BarsData& data) { return std::max(1, static_cast<int>(data.variants.size())); }

int BlocksTop() { return kMargin + kHeadingHeight + kLegend; }

// The distance of the bars of a panel of `count`; a lone panel (years)
// spreads its few bars over the picture's least width.
int Pitch(int count, bool lone = false) {
  // Bars are at most 40 pixels apart, or, for a lone panel, as far as 682 / count allows but no
  // more than 80. Five years would get 136 and are held to 80, ten get at most 68, thirty at most
  // 40. Many bars are squeezed to stay within kMaxSide, down to 2 pixels each. A count of 0 is
  // treated as 1.
  const int most = lone ? std::max(kMaxPitch, (kMinWidth - 2 * kMargin - kAxis) / std::max(1, count))
                        : kMaxPitch;
  return std::clamp((CalendarLayout::kMaxSide - 2 * kMargin - kAxis) / std::max(1, count), 2,
                    std::min(most, 2 * kMaxPitch));
}

// 24 + 18 + 180 + 38 = 260 pixels, the same parts that DrawBarPanel walks through from top to
// bottom.
int PanelHeight() { return kPanelCaption + kValueRoom + kPlotHeight + kLabels; }

constexpr int kPanelGap = 28;

// Includes the gap after the panel, so that index times width gives the left edge of a panel in a
// row.
int PanelWidth(int count) { return kAxis + Pitch(count) * count + kPanelGap; }

// The widest picture that reads whole on a screen, as a page shows it.
constexpr int kReadableWidth = 1200;

// Seasons side by side while the four fit a readable width; else one above
// the other.
bool SeasonsSideBySide(const BarsData& data) {
  // Each panel may take (1200 - 48) / 4 = 288 pixels. At the full pitch of 40, five years need 30
  // + 200 + 28 = 258 and fit; six need 298 and put the seasons one above the other.
  return 4 * PanelWidth(MostYears(data)) <= kReadableWidth - 2 * kMargin;
}

int GridRow(const BarsData& data) {
  // What kMaxSide leaves for rows once heading, legend, margin and the fixed parts of each block
  // are taken off. It is shared over the rows of all variants, counting each at the largest number
  // of years. The lower bound wins over kMaxSide: with very many rows they stay 16 pixels high and
  // the picture grows.
  const int room = CalendarLayout::kMaxSide - BlocksTop() - kMargin -
                   Variants(data) * (kCaption + kGridHeader + kBlockGap);
  return std::clamp(room / (Variants(data) * MostYears(data)), kMinGridRow, kMaxGridRow);
}

// The same for all variants of a picture, even one with fewer years, so that block v simply starts
// v heights down. The gap below the block is included.
int BlockHeight(const BarsData& data) {
  switch (KindOf(data)) {
    case Kind::kYear:
      return kCaption + PanelHeight() + kBlockGap;
    case Kind::kSeason:
      return kCaption + (SeasonsSideBySide(data) ? 1 : 4) * PanelHeight() + kBlockGap;
    case Kind::kMonth:
      return kCaption + kGridHeader + MostYears(data) * GridRow(data) + kBlockGap;
  }
  return 0;
}

// A period without a rank gets a dash, so its place does not look forgotten.
QString RankText(const PeriodBar& bar) {
  return bar.rank ? QStringLiteral("%1e").arg(*bar.rank) : QStringLiteral("–");
}

QColor MarkColour(Mark mark) {
  return mark == Mark::kBest ? kBest : mark == Mark::kWorst ? kWorst : kBar;
}

// One panel of bars: each bar's mean above it, its label and rank below.
void DrawBarPanel(QPainter& painter, int left, int top, int pitch, const QString& caption,
                  const std::vector<const PeriodBar*>& bars,
                  const std::function<QString(const PeriodBar&)>& label) {
  const int plotTop = top + kPanelCaption + kValueRoom;
  const int plotLeft = left + kAxis;
  // The scale starts at 1, not 0, so a mean of 1 gives a bar without height. A 10 stays 8 pixels
  // under the top of the plot; 5.5 is halfway, 86 of the 172 pixels.
  const auto yOf = [&](double score) {
    return plotTop + kPlotHeight - static_cast<int>(std::lround((score - 1) / 9 * (kPlotHeight - 8)));
  };
  painter.setPen(Qt::black);
  painter.setFont(PictureFont(16, true));
  painter.drawText(left, top + 17, caption);
  painter.setFont(PictureFont(12));
  for (int score : {1, 4, 7, 10}) {
    painter.setPen(QColor(0xdd, 0xdd, 0xdd));
    painter.drawLine(plotLeft, yOf(score), plotLeft + pitch * static_cast<int>(bars.size()), yOf(score));
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawText(QRect(left, yOf(score) - 9, kAxis - 6, 18), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(score));
  }
  // About a fifth of the pitch stays open, at least 2 pixels: a pitch of 40 gives bars of 32. Wide
  // pitches stop at 48, and at the smallest pitch of 2 the bars touch.
  const int width = std::max(2, std::min(pitch - std::max(2, pitch / 5), 48));
  // Below this pitch the texts of neighbours would run into each other, so means, labels and ranks
  // are all left out and the bars stand alone.
  const bool roomForText = pitch >= 28;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const PeriodBar& bar = *bars[i];
    const int x = plotLeft + static_cast<int>(i) * pitch + (pitch - width) / 2;
    // Used for its left edge only, which is that of the whole pitch and not of the bar; the texts
    // are centred on it.
    const QRect slot(x - (pitch - width) / 2, 0, pitch, 0);
    const Mark mark = MarkOf(bar);
    if (bar.mean) {
      const int y = yOf(*bar.mean);
      const QRect shape(x, y, width, plotTop + kPlotHeight - y);
      if (bar.rank) {
        painter.fillRect(shape, MarkColour(mark));
      } else {
        // A mean without a rank belongs to an incomplete period: a dashed outline, not a filled
        // bar, keeps it from being read as comparable.
        painter.setPen(QPen(kOpen, 1, Qt::DashLine));
        // An outline from drawRect reaches one pixel further right and down than a filled
        // rectangle of the same size, so it is taken in by one.
        painter.drawRect(shape.adjusted(0, 0, -1, -1));
      }
      // The latest of its kind (the summer just past among all summers)
      // in a black frame.
      if (i + 1 == bars.size() && bars.size() > 1) {
        painter.setPen(QPen(kLatest, 2));
        // Without this a brush left on the painter would fill the frame and hide the bar.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(shape.adjusted(-2, -2, 1, 1));
      }
      if (roomForText) {
        painter.setPen(Qt::black);
        painter.setFont(PictureFont(13));
        // Passes the whole panel to ShownMean, which may need a second decimal to tell this bar
        // from another.
        painter.drawText(QRect(slot.left() - 4, y - kValueRoom, pitch + 8, kValueRoom - 1),
                         Qt::AlignHCenter | Qt::AlignBottom, ShownMean(bar, bars));
      }
    }
    // Outside the test on the mean, so a period without any grade still shows its label and a dash
    // where its bar is missing.
    if (roomForText) {
      painter.setPen(Qt::black);
      painter.setFont(PictureFont(13));
      painter.drawText(QRect(slot.left() - 6, plotTop + kPlotHeight + 2, pitch + 12, 17),
                       Qt::AlignHCenter | Qt::AlignTop, label(bar));
      painter.setFont(PictureFont(13, mark != Mark::kNone));
      // The rank repeats the colour of the bar, in bold, so the mark can also be read from the
      // text.
      painter.setPen(mark == Mark::kNone ? QColor(0x40, 0x40, 0x40) : MarkColour(mark));
      painter.drawText(QRect(slot.left() - 6, plotTop + kPlotHeight + 19, pitch + 12, 17),
                       Qt::AlignHCenter | Qt::AlignTop, RankText(bar));
    }
  }
  painter.setPen(Qt::black);
}

// A grid of years (rows) by months (columns), each cell its mean on the
// colour of the mean, its rank beside it, a marked cell in a coloured frame.
void DrawMonthGrid(QPainter& painter, int left, int top, int row, const VariantBars& variant) {
  // Row r of the grid is years[r]. Years without a single period in this variant get no row.
  const std::vector<int> years = Years(variant);
  painter.setPen(Qt::black);
  painter.setFont(PictureFont(13));
  for (int month = 1; month <= 12; ++month) {
    painter.drawText(QRect(left + kGridLabel + (month - 1) * kGridCellWidth, top, kGridCellWidth,
                           kGridHeader),
                     Qt::AlignCenter, MonthName(month));
  }
  // Text follows the row height with 4 pixels to spare: rows of 16 give 12, and from 18 on it
  // stays at 14.
  const int textPixels = std::clamp(row - 4, 10, 14);
  for (std::size_t r = 0; r < years.size(); ++r) {
    painter.setPen(Qt::black);
    painter.setFont(PictureFont(textPixels));
    painter.drawText(QRect(left, top + kGridHeader + static_cast<int>(r) * row, kGridLabel - 6, row),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(years[r]));
  }
  // The cells ranked together: those of one month.
  std::array<std::vector<const PeriodBar*>, 13> byMonth;
  // Filled completely before any cell is drawn, because finding the latest cell and the tied means
  // takes the whole month. Thirteen elements let the month serve as index, with 0 unused. The
  // pointers refer to variant.bars, which does not change here.
  for (const PeriodBar& bar : variant.bars) byMonth[static_cast<std::size_t>(MonthOf(bar))].push_back(&bar);
  for (const PeriodBar& bar : variant.bars) {
    const auto& sameMonth = byMonth[static_cast<std::size_t>(MonthOf(bar))];
    // Compares addresses, not values: the last bar of the month in the given order is the latest
    // one.
    const bool latest = sameMonth.size() > 1 && sameMonth.back() == &bar;
    // Always finds the year, as `years` was built from these same bars.
    const auto r = static_cast<int>(std::find(years.begin(), years.end(), YearOf(bar)) - years.begin());
    // Taken in by a pixel on all sides, which leaves a white seam of 2 pixels between cells.
    const QRect cell(left + kGridLabel + (MonthOf(bar) - 1) * kGridCellWidth + 1,
                     top + kGridHeader + r * row + 1, kGridCellWidth - 2, row - 2);
    const Mark mark = MarkOf(bar);
    QColor fill = Qt::white;
    // Without a rank the cell stays white even when it has a mean, so the colours compare complete
    // months only. A mean of 6.5 rounds up to the colour of 7.
    if (bar.mean && bar.rank) {
      fill = CellColour(static_cast<signed char>(std::clamp<long>(std::lround(*bar.mean), 1, 10)));
    }
    painter.fillRect(cell, fill);
    if (!bar.rank) {
      painter.setPen(QPen(kOpen, 1, Qt::DashLine));
      painter.drawRect(cell.adjusted(0, 0, -1, -1));
    } else if (mark != Mark::kNone) {
      painter.setPen(QPen(MarkColour(mark), 3));
      // The frame is 3 pixels thick and moved inwards, so it stays within its own cell.
      painter.drawRect(cell.adjusted(1, 1, -2, -2));
    }
    // Drawn after the coloured frame and slightly outside it, so that a cell that is both marked
    // and the latest shows both.
    if (latest) {
      painter.setPen(QPen(kLatest, 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(cell.adjusted(-1, -1, 0, 0));
    }
    // TextOn picks the text colour for the fill; an unranked cell takes the grey of its dashed
    // outline instead.
    painter.setPen(bar.rank ? TextOn(fill) : kOpen);
    painter.setFont(PictureFont(textPixels, mark != Mark::kNone));
    if (bar.mean) {
      painter.drawText(cell.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       ShownMean(bar, byMonth[static_cast<std::size_t>(MonthOf(bar))]));
    }
    painter.setFont(PictureFont(std::max(10, textPixels - 2)));
    // Drawn for cells without a mean as well, where it leaves just the dash.
    painter.drawText(cell.adjusted(0, 0, -5, 0), Qt::AlignRight | Qt::AlignVCenter, RankText(bar));
  }
  painter.setPen(Qt::black);
}

void DrawLegend(QPainter& painter, int top, Kind kind) {
  painter.setPen(Qt::black);
  painter.setFont(PictureFont(14));
  const QString what = kind == Kind::kMonth
                           ? QStringLiteral("Elk vak heeft de kleur van het gemiddelde van de "
                                            "maand; rechts staat de rang")
                           : QStringLiteral("Boven elke staaf staat het gemiddelde, eronder de "
                                            "rang");
  painter.drawText(kMargin, top + 15,
                   what + QStringLiteral(" onder dezelfde periodes van alle jaren (1e = mooiste)"));
  // The two lambdas below share x and y as a writing position: an entry moves x on by the width of
  // its text, nextLine returns to the margin and goes 24 pixels down.
  int x = kMargin;
  int y = top + 26;
  const auto nextLine = [&] {
    x = kMargin;
    y += 24;
  };
  // Draws its swatch the way the picture uses the colour: a dashed outline for incomplete, a frame
  // for a marked cell in the grid, a filled block for a bar. The step to the next entry is
  // measured with the painter's current font, so that must be set before the first call.
  const auto entry = [&](const QColor& colour, bool open, const QString& text) {
    const QRect swatch(x, y + 2, 18, 16);
    if (open) {
      painter.setPen(QPen(kOpen, 1, Qt::DashLine));
      painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    } else if (kind == Kind::kMonth && colour != kBar) {
      painter.setPen(QPen(colour, 3));
      painter.drawRect(swatch.adjusted(1, 1, -2, -2));
    } else {
      painter.fillRect(swatch, colour);
    }
    painter.setPen(Qt::black);
    painter.drawText(x + 24, y + 15, text);
    x += 30 + painter.fontMetrics().horizontalAdvance(text) + 18;
  };
  entry(kBest, false, QStringLiteral("het beste kwart (hoogstens 3)"));
  entry(kWorst, false, QStringLiteral("het slechtste kwart (hoogstens 3)"));
  // Left out for months, where an unmarked cell has the colour of its mean and not grey.
  if (kind != Kind::kMonth) entry(kBar, false, QStringLiteral("overige"));
  nextLine();
  entry(kOpen, true,
        QStringLiteral("onvolledig: niet elke dag in de invoer, of op minder dan 90 % een "
                       "dagwaarde; geen rang"));
  nextLine();
  const QString none = kind == Kind::kMonth ? QStringLiteral("Een leeg vak: geen enkele dag met een dagwaarde")
                                             : QStringLiteral("Geen staaf: geen enkele dag met een dagwaarde");
  painter.drawText(x, y + 15, none);
  x += painter.fontMetrics().horizontalAdvance(none) + 30;
  const QRect latest(x, y + 2, 18, 16);
  painter.setPen(QPen(kLatest, 2));
  painter.drawRect(latest.adjusted(1, 1, -1, -1));
  painter.setPen(Qt::black);
  painter.drawText(x + 24, y + 15,
                   kind == Kind::kYear     ? QStringLiteral("zwart omrand: het laatste jaar")
                   : kind == Kind::kSeason ? QStringLiteral("zwart omrand: de laatste van elk seizoen")
                                           : QStringLiteral("zwart omrand: de laatste van elke maand"));
  // Bars are done after four lines; the scale of colours below applies to the cells of the grid
  // only.
  if (kind != Kind::kMonth) return;
  // The colours of the cells, by the mean rounded to a whole grade.
  nextLine();
  const QString scale = QStringLiteral("Kleur van het gemiddelde:");
  painter.drawText(x, y + 15, scale);
  x += painter.fontMetrics().horizontalAdvance(scale) + 12;
  for (signed char grade = 1; grade <= 10; ++grade) {
    const QRect swatch(x, y + 1, 26, 18);
    const QColor colour = CellColour(grade);
    painter.fillRect(swatch, colour);
    painter.setPen(TextOn(colour));
    painter.drawText(swatch, Qt::AlignCenter, QString::number(grade));
    x += 28;
  }
  painter.setPen(Qt::black);
}

}  // namespace

// Shows one decimal unless that would give two bars of different rank the same text. If means of
// 6.84 and 6.81 both read "6,8" but rank 2nd and 3rd, they become "6,84" and "6,81". `bar` must
// have a mean, which both callers test; `together` is the group it is ranked in and may contain
// the bar itself.
QString ShownMean(const PeriodBar& bar, const std::vector<const PeriodBar*>& together) {
  const auto oneDecimal = [](const PeriodBar& b) { return b.shown.isEmpty() ? MeanText(*b.mean) : b.shown; };
  const QString shown = oneDecimal(bar);
  const bool tie = std::any_of(together.begin(), together.end(), [&](const PeriodBar* other) {
    // Equal ranks are a true tie and may look alike. Bars without a rank do not count, so they
    // neither cause nor get the extra decimal.
    return other != &bar && other->mean && other->rank && bar.rank && *other->rank != *bar.rank &&
           oneDecimal(*other) == shown;
  });
  if (!tie) return shown;
  // The text supplied with the bar goes before one made here from the mean.
  return bar.precise.isEmpty() ? QString::number(*bar.mean, 'f', 2).replace(u'.', u',') : bar.precise;
}

Mark MarkOf(const PeriodBar& bar) {
  if (!bar.rank) return Mark::kNone;
  // Whole division: fewer than 4 ranked periods give 0 marks, 10 give 2, so ranks 1 and 2 are best
  // and 9 and 10 worst. As each side takes a quarter at most, the two can never overlap. kMarked
  // caps the number for long series.
  const int marked = std::min(kMarked, bar.ranked / 4);
  if (*bar.rank <= marked) return Mark::kBest;
  if (*bar.rank > bar.ranked - marked) return Mark::kWorst;
  return Mark::kNone;
}

// Puts the year last: "1991-zomer" becomes "zomer 1991", and a month number becomes its name. The
// tests match those in KindOf; a text of another form is returned unchanged.
QString PeriodLabel(const QString& period) {
  if (period.size() == 7 && period[4] == u'-' && period[5].isDigit()) {
    return MonthName(period.mid(5, 2).toInt()) + u' ' + period.left(4);
  }
  if (period.size() > 5 && period[4] == u'-') return period.mid(5) + u' ' + period.left(4);
  return period;
}

QString BarsTitle(const BarsData& data) {
  const Kind kind = KindOf(data);
  QString title = kind == Kind::kYear     ? QStringLiteral("Dagwaarde per jaar")
                  : kind == Kind::kSeason ? QStringLiteral("Dagwaarde per seizoen")
                                          : QStringLiteral("Dagwaarde per maand");
  title += QStringLiteral(", station %1").arg(data.station);
  if (!data.stationName.isEmpty()) title += u' ' + data.stationName;
  title += QStringLiteral(", ") + (data.variants.size() == 1 ? Caption(data.variants.front().variant)
                                                            : QStringLiteral("alle versies"));
  QString first;
  QString last;
  for (const VariantBars& variant : data.variants) {
    if (variant.bars.empty()) continue;
    // Looks at the first and last bar of a variant only, hence the need for order. Comparing texts
    // works for years and months because the year has four digits and comes first, followed by a
    // month of two.
    if (first.isEmpty() || variant.bars.front().period < first) first = variant.bars.front().period;
    if (last.isEmpty() || variant.bars.back().period > last) last = variant.bars.back().period;
  }
  if (!first.isEmpty()) {
    title += QStringLiteral(", ") + PeriodLabel(first);
    if (last != first) title += QStringLiteral(" t/m ") + PeriodLabel(last);
  }
  return title;
}

QSize BarsSize(const BarsData& data) {
  const Kind kind = KindOf(data);
  int width = 0;
  if (kind == Kind::kMonth) {
    // 48 + 48 + 12 * 64 = 864 pixels, whatever the number of years; more years make the grid
    // higher, not wider.
    width = 2 * kMargin + kGridLabel + 12 * kGridCellWidth;
  } else {
    // Years form one panel with all bars; seasons have a panel each, as long as there are years.
    const int count = kind == Kind::kYear ? MostBars(data) : MostYears(data);
    width = 2 * kMargin + kAxis + Pitch(count, kind == Kind::kYear) * count;
    if (kind == Kind::kSeason && SeasonsSideBySide(data)) width = 2 * kMargin + 4 * PanelWidth(count);
  }
  // Takes off the gap after the last block and puts the margin in its place.
  const int height = BlocksTop() + Variants(data) * BlockHeight(data) - kBlockGap + kMargin;
  return {std::max({width, kMinWidth, 2 * kMargin + HeadingWidth(BarsTitle(data), data.source)}),
          height};
}

void DrawBars(QPainter& painter, const BarsData& data) {
  const QSize size = BarsSize(data);
  const Kind kind = KindOf(data);
  painter.fillRect(QRect(QPoint(), size), Qt::white);
  DrawHeading(painter, kMargin, kMargin, BarsTitle(data), data.source);
  DrawLegend(painter, kMargin + kHeadingHeight, kind);
  for (std::size_t v = 0; v < data.variants.size(); ++v) {
    const VariantBars& variant = data.variants[v];
    const int top = BlocksTop() + static_cast<int>(v) * BlockHeight(data);
    painter.setPen(Qt::black);
    painter.setFont(PictureFont(18, true));
    painter.drawText(QRect(kMargin, top, size.width(), kCaption), Qt::AlignLeft | Qt::AlignVCenter,
                     Heading(variant.variant));
    const int panelTop = top + kCaption;
    if (kind == Kind::kMonth) {
      DrawMonthGrid(painter, kMargin, panelTop, GridRow(data), variant);
      continue;
    }
    if (kind == Kind::kYear) {
      std::vector<const PeriodBar*> bars;
      for (const PeriodBar& bar : variant.bars) bars.push_back(&bar);
      // Uses the number of bars of this variant, so one with fewer years spreads them further
      // apart than its neighbours.
      DrawBarPanel(painter, kMargin, panelTop, Pitch(static_cast<int>(bars.size()), true),
                   QStringLiteral("jaren"), bars,
                   [](const PeriodBar& bar) { return bar.period; });
      continue;
    }
    // Seasons: a panel each, its years along it; a summer compares with
    // summers only, as its rank does.
    for (std::size_t s = 0; s < kSeasons.size(); ++s) {
      const QString season = QString::fromLatin1(kSeasons[s]);
      // Picking in the given order keeps the years in sequence, so the last one is the latest of
      // this season. A season without bars still gets its panel, with caption and scale.
      std::vector<const PeriodBar*> bars;
      for (const PeriodBar& bar : variant.bars) {
        if (SeasonOf(bar) == season) bars.push_back(&bar);
      }
      const bool sideBySide = SeasonsSideBySide(data);
      const int index = static_cast<int>(s);
      // The step between panels comes from the largest number of years, not from this panel's own
      // bars, so the seasons line up from one variant to the next.
      DrawBarPanel(painter, kMargin + (sideBySide ? index * PanelWidth(MostYears(data)) : 0),
                   panelTop + (sideBySide ? 0 : index * PanelHeight()),
                   Pitch(static_cast<int>(bars.size())), season, bars,
                   [](const PeriodBar& bar) { return QString::number(YearOf(bar)); });
    }
  }
}

// The size and the drawing are worked out from the same data, which must stay alive until the
// callback has run, as it holds a reference.
QString SaveBars(const BarsData& data, const QString& path) {
  return SavePicture(path, BarsSize(data), BarsTitle(data),
                     QStringLiteral("Gemiddelde dagwaarde per periode, met rang"),
                     [&data](QPainter& painter) { DrawBars(painter, data); });
}

}  // namespace pictures
