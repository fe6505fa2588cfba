#include "odds_picture.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "calendar_picture.h"
#include "picture_file.h"

namespace calendar {
namespace {

constexpr int kMargin = 24;
constexpr int kLegend = 70;
constexpr int kCaption = 30;
constexpr int kPlotHeight = 240;
constexpr int kDayLabels = 56;
constexpr int kAxis = 44;
constexpr int kColumn = 46;
constexpr int kColumnGap = 10;
constexpr int kBlockGap = 16;

const QColor kGrid{0xdd, 0xdd, 0xdd};
const QColor kAxisText{0x60, 0x60, 0x60};
const QColor kNoGrade{0xee, 0xee, 0xee};

const std::array<QString, 7> kWeekdays{
    QStringLiteral("ma"), QStringLiteral("di"), QStringLiteral("wo"), QStringLiteral("do"),
    QStringLiteral("vr"), QStringLiteral("za"), QStringLiteral("zo")};

std::size_t MostDays(const OddsData& data) {
  std::size_t days = 1;
  for (const VariantOdds& variant : data.variants) days = std::max(days, variant.days.size());
  return days;
}

int OddsBlockHeight() { return kCaption + 20 + kPlotHeight + kDayLabels + kBlockGap; }

// The smallest grade that at least half of the graded members have or
// stay below; none when no member was graded.
std::optional<int> Median(const OddsDay& day) {
  const int scored = std::accumulate(day.of.begin(), day.of.end(), 0);
  int atMost = 0;
  for (int g = 1; g <= 10 && scored > 0; ++g) {
    atMost += day.of[static_cast<std::size_t>(g - 1)];
    if (2 * atMost >= scored) return g;
  }
  return std::nullopt;
}

QString Period(const OddsData& data) {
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

void DrawOddsPanel(QPainter& painter, int left, int top, const VariantOdds& variant) {
  const int plotLeft = left + kAxis;
  const int plotTop = top + 20;
  const int width = static_cast<int>(variant.days.size()) * (kColumn + kColumnGap);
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
    const int x = plotLeft + static_cast<int>(d) * (kColumn + kColumnGap) + kColumnGap / 2;
    const int scored = std::accumulate(day.of.begin(), day.of.end(), 0);
    const std::optional<int> median = Median(day);
    if (scored == 0) {
      painter.fillRect(QRect(x, plotTop, kColumn, kPlotHeight), kNoGrade);
    }
    int below = 0;
    for (int g = 1; g <= 10 && scored > 0; ++g) {
      const int count = day.of[static_cast<std::size_t>(g - 1)];
      if (count == 0) continue;
      const int bottom = yOf(static_cast<double>(below) / scored);
      below += count;
      const int topY = yOf(static_cast<double>(below) / scored);
      const QColor fill = CellColour(static_cast<signed char>(g));
      painter.fillRect(QRect(x, topY, kColumn, bottom - topY), fill);
      if (median && g == *median) {
        painter.setPen(TextOn(fill));
        painter.setFont(PictureFont(16, true));
        painter.drawText(QRect(x, topY, kColumn, bottom - topY), Qt::AlignCenter,
                         QString::number(g));
      }
    }
    painter.setPen(Qt::black);
    painter.setFont(PictureFont(12));
    const int weekday = day.date.dayOfWeek();
    painter.drawText(QRect(x - kColumnGap / 2, plotTop + kPlotHeight + 3, kColumn + kColumnGap, 17),
                     Qt::AlignHCenter | Qt::AlignTop,
                     kWeekdays[static_cast<std::size_t>(weekday - 1)] + u' ' +
                         QString::number(day.date.day()) + u' ' + MonthName(day.date.month()));
    // The chance of a good day (7 or more) at a glance.
    if (scored > 0) {
      const int good = std::accumulate(day.of.begin() + 6, day.of.end(), 0);
      painter.setFont(PictureFont(12, true));
      painter.drawText(
          QRect(x - kColumnGap / 2, plotTop + kPlotHeight + 20, kColumn + kColumnGap, 17),
          Qt::AlignHCenter | Qt::AlignTop,
          QStringLiteral("7+: %1 %").arg(std::lround(100.0 * good / scored)));
    }
    painter.setPen(kAxisText);
    painter.setFont(PictureFont(11));
    painter.drawText(
        QRect(x - kColumnGap / 2, plotTop + kPlotHeight + 37, kColumn + kColumnGap, 17),
        Qt::AlignHCenter | Qt::AlignTop,
        scored == day.members ? QStringLiteral("%1 leden").arg(day.members)
                              : QStringLiteral("%1 van %2").arg(scored).arg(day.members));
  }
}

}  // namespace

QString OddsTitle(const OddsData& data) {
  QString title = QStringLiteral("Kans op elke dagwaarde, station %1").arg(data.station);
  if (!data.stationName.isEmpty()) title += u' ' + data.stationName;
  title +=
      QStringLiteral(", ") + (data.variants.size() == 1 ? Caption(data.variants.front().variant)
                                                        : QStringLiteral("alle versies"));
  return title + QStringLiteral(", ") + Period(data);
}

QSize OddsSize(const OddsData& data) {
  const int variants = std::max(1, static_cast<int>(data.variants.size()));
  const int plot = kAxis + static_cast<int>(MostDays(data)) * (kColumn + kColumnGap);
  return {
      std::max({2 * kMargin + plot, 760, 2 * kMargin + HeadingWidth(OddsTitle(data), data.source)}),
      kMargin + kHeadingHeight + kLegend + variants * OddsBlockHeight() + kMargin};
}

void DrawOdds(QPainter& painter, const OddsData& data) {
  painter.fillRect(QRect(QPoint(), OddsSize(data)), Qt::white);
  DrawHeading(painter, kMargin, kMargin, OddsTitle(data), data.source);
  // The legend: the grades' colours, and what the columns say.
  const int legendTop = kMargin + kHeadingHeight;
  painter.setFont(PictureFont(14));
  painter.setPen(Qt::black);
  painter.drawText(kMargin, legendTop + 15, QStringLiteral("dagwaarde"));
  for (int g = 1; g <= 10; ++g) {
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
  painter.drawText(
      kMargin, legendTop + 38,
      QStringLiteral("Elke kolom: welk deel van de leden welke dagwaarde gaf, 1 onderaan."));
  painter.drawText(kMargin, legendTop + 56,
                   QStringLiteral("Het cijfer erin is de middelste dagwaarde (mediaan); "
                                  "7+: de kans op 7 of hoger."));
  for (std::size_t v = 0; v < data.variants.size(); ++v) {
    const int top = kMargin + kHeadingHeight + kLegend + static_cast<int>(v) * OddsBlockHeight();
    painter.setPen(Qt::black);
    painter.setFont(PictureFont(18, true));
    painter.drawText(kMargin, top + 20, Heading(data.variants[v].variant));
    DrawOddsPanel(painter, kMargin, top + kCaption, data.variants[v]);
  }
}

QString SaveOdds(const OddsData& data, const QString& path) {
  return SavePicture(
      path, OddsSize(data), OddsTitle(data),
      QStringLiteral("De kans op elke dagwaarde per dag, naar de leden van het ensemble"),
      [&data](QPainter& painter) { DrawOdds(painter, data); });
}

namespace {

constexpr int kBar = 20;  // one bar; a lead has three
constexpr int kLeadGap = 16;
constexpr int kValueRoom = 18;
constexpr int kScorePlot = 200;
constexpr int kLeadLabels = 40;

const std::array<QColor, 3> kSourceColours{QColor(0x00, 0x72, 0xB2), QColor(0xE6, 0x9F, 0x00),
                                           QColor(0xAA, 0xAA, 0xAA)};
const std::array<QString, 3> kSourceNames{
    QStringLiteral("kansen"),
    QStringLiteral("klimaat: de dagwaarden van die maand in 1991 t/m 2020"),
    QStringLiteral("gisteren: alles op de dagwaarde van de dag ervoor")};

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
      if (bar.rps) top = std::max(top, std::ceil(*bar.rps * 10 - 1e-9) / 10);
    }
  }
  return top;
}

int CheckBlockHeight() { return kCaption + kValueRoom + kScorePlot + kLeadLabels + kBlockGap; }
int CheckBlocksTop() { return kMargin + kHeadingHeight + 3 * 22 + 10; }

QString Decimal(double value, int decimals) {
  return QString::number(value, 'f', decimals).replace(u'.', u',');
}

}  // namespace

QString OddsCheckTitle(const OddsCheckData& data) {
  QString title = QStringLiteral("Hoe goed waren de kansen, station %1").arg(data.station);
  if (!data.stationName.isEmpty()) title += u' ' + data.stationName;
  title +=
      QStringLiteral(", ") + (data.variants.size() == 1 ? Caption(data.variants.front().variant)
                                                        : QStringLiteral("alle versies"));
  return title + QStringLiteral(", ") + data.period;
}

QSize OddsCheckSize(const OddsCheckData& data) {
  const int variants = std::max(1, static_cast<int>(data.variants.size()));
  const int plot = kAxis + CheckLeads(data) * (3 * kBar + kLeadGap);
  return {std::max({2 * kMargin + plot, 760,
                    2 * kMargin + HeadingWidth(OddsCheckTitle(data), data.source)}),
          CheckBlocksTop() + variants * CheckBlockHeight() + kMargin};
}

void DrawOddsCheck(QPainter& painter, const OddsCheckData& data) {
  painter.fillRect(QRect(QPoint(), OddsCheckSize(data)), Qt::white);
  DrawHeading(painter, kMargin, kMargin, OddsCheckTitle(data), data.source);
  const int legendTop = kMargin + kHeadingHeight;
  painter.setFont(PictureFont(14));
  for (std::size_t s = 0; s < 3; ++s) {
    const int y = legendTop + static_cast<int>(s) * 22;
    painter.fillRect(QRect(kMargin, y + 2, 18, 16), kSourceColours[s]);
    painter.setPen(Qt::black);
    painter.drawText(kMargin + 24, y + 15, kSourceNames[s]);
  }
  painter.drawText(kMargin + 420, legendTop + 15,
                   QStringLiteral("rps: 0 is zeker en goed; lager is beter"));
  const int leads = CheckLeads(data);
  const double axisTop = AxisTop(data);
  for (std::size_t v = 0; v < data.variants.size(); ++v) {
    const int top = CheckBlocksTop() + static_cast<int>(v) * CheckBlockHeight();
    painter.setPen(Qt::black);
    painter.setFont(PictureFont(18, true));
    painter.drawText(kMargin, top + 20, Heading(data.variants[v].variant));
    const int plotTop = top + kCaption + kValueRoom;
    const int plotLeft = kMargin + kAxis;
    const auto yOf = [&](double value) {
      return plotTop + kScorePlot - static_cast<int>(std::lround(value / axisTop * kScorePlot));
    };
    painter.setFont(PictureFont(12));
    for (int step = 0; step <= 4; ++step) {
      const double value = axisTop * step / 4;
      painter.setPen(kGrid);
      painter.drawLine(plotLeft, yOf(value), plotLeft + leads * (3 * kBar + kLeadGap), yOf(value));
      painter.setPen(kAxisText);
      painter.drawText(QRect(kMargin, yOf(value) - 9, kAxis - 6, 18),
                       Qt::AlignRight | Qt::AlignVCenter, Decimal(value, 3));
    }
    for (const ScoreBar& bar : data.variants[v].bars) {
      const auto s = static_cast<std::size_t>(bar.source);
      const int x = plotLeft + bar.lead * (3 * kBar + kLeadGap) + static_cast<int>(s) * kBar;
      if (!bar.rps) continue;
      const int y = yOf(*bar.rps);
      painter.fillRect(QRect(x + 1, y, kBar - 2, plotTop + kScorePlot - y), kSourceColours[s]);
      painter.setPen(Qt::black);
      painter.setFont(PictureFont(10));
      painter.drawText(QRect(x - 6, y - kValueRoom, kBar + 12, kValueRoom - 1),
                       Qt::AlignHCenter | Qt::AlignBottom, Decimal(*bar.rps, 2));
    }
    painter.setPen(Qt::black);
    painter.setFont(PictureFont(13));
    for (int lead = 0; lead < leads; ++lead) {
      painter.drawText(
          QRect(plotLeft + lead * (3 * kBar + kLeadGap), plotTop + kScorePlot + 3, 3 * kBar, 17),
          Qt::AlignHCenter | Qt::AlignTop, QString::number(lead));
    }
    painter.drawText(QRect(plotLeft, plotTop + kScorePlot + 21, leads * (3 * kBar + kLeadGap), 17),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("dagen vooruit"));
  }
}

QString SaveOddsCheck(const OddsCheckData& data, const QString& path) {
  return SavePicture(
      path, OddsCheckSize(data), OddsCheckTitle(data),
      QStringLiteral("De rps van de kansen, het klimaat en gisteren, per dag vooruit"),
      [&data](QPainter& painter) { DrawOddsCheck(painter, data); });
}

}  // namespace calendar
