/*
 * Paints one block per variant under a shared title, each with a score scale, bars and slanted
 * period names. The variant with the most bars sets one bar width for all blocks, so bars with the
 * same index line up. BarsSize and DrawBars both build on that width and on BlockHeight, so a
 * change of layout must reach both. MarkOf picks a bar's colour and whether its rank is written.
 */
#include "period_bars.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <algorithm>
#include <array>

#include "picture_file.h"

namespace calendar {
namespace {

constexpr int kMargin = 24;
constexpr int kCaption = 28;
constexpr int kPlotHeight = 220;
constexpr int kLabels = 56;  // period names below the bars
constexpr int kAxis = 36;    // the score scale left of the bars
constexpr int kMaxWidth = 4000;
// Blue for the best, orange for the worst: told apart with any colour vision.
const QColor kBar{0x99, 0x99, 0x99};
const QColor kBest{0x00, 0x72, 0xB2};
const QColor kWorst{0xE6, 0x9F, 0x00};

// Pixels per bar, gap included: the 4000 - 48 - 36 = 3916 available are shared by the longest
// variant, so 200 bars get 19 each and up to 139 get the full 28. `most` starts at 1 to keep the
// division defined when there are no bars.
int BarWidth(const BarsData& data) {
  std::size_t most = 1;
  for (const VariantBars& variant : data.variants) most = std::max(most, variant.bars.size());
  return std::clamp(static_cast<int>((kMaxWidth - 2 * kMargin - kAxis) / static_cast<int>(most)), 1,
                    28);
}

int BlockHeight() { return kCaption + kPlotHeight + kLabels; }


}  // namespace

// Rank 1 is the best. The best half rounds up and the worst half down, so the two never overlap:
// of 5 ranked, 1 to 3 are best, 4 and 5 worst; of 7, rank 4 stays unmarked.
Mark MarkOf(const PeriodBar& bar) {
  if (!bar.rank) return Mark::kNone;
  const int marked = std::min(kMarked, (bar.ranked + 1) / 2);
  if (*bar.rank <= marked) return Mark::kBest;
  if (*bar.rank > bar.ranked - std::min(kMarked, bar.ranked / 2)) return Mark::kWorst;
  return Mark::kNone;
}

QSize BarsSize(const BarsData& data) {
  std::size_t most = 1;
  for (const VariantBars& variant : data.variants) most = std::max(most, variant.bars.size());
  const int width = 2 * kMargin + kAxis + BarWidth(data) * static_cast<int>(most);
  const int height = 2 * kMargin + kCaption +
                     BlockHeight() * static_cast<int>(std::max<std::size_t>(1, data.variants.size()));
  return {std::max(width, 480), height};
}

void DrawBars(QPainter& painter, const BarsData& data) {
  const QSize size = BarsSize(data);
  painter.fillRect(QRect(QPoint(), size), Qt::white);
  QFont font(QStringLiteral("Carlito"));
  font.setPixelSize(16);
  painter.setFont(font);
  painter.setPen(Qt::black);
  QString title = QStringLiteral("Dagwaarde per periode, station %1").arg(data.station);
  if (!data.stationName.isEmpty()) title += u' ' + data.stationName;
  painter.drawText(QRect(kMargin, kMargin, size.width() - 2 * kMargin, kCaption),
                   Qt::AlignLeft | Qt::AlignVCenter, title);
  const int width = BarWidth(data);
  for (std::size_t v = 0; v < data.variants.size(); ++v) {
    const VariantBars& variant = data.variants[v];
    const int top = kMargin + kCaption + static_cast<int>(v) * BlockHeight();
    const int plotTop = top + kCaption;
    const int left = kMargin + kAxis;
    painter.setPen(Qt::black);
    painter.drawText(QRect(kMargin, top, size.width(), kCaption), Qt::AlignLeft | Qt::AlignVCenter,
                     Caption(variant.variant));
    // The scale: 1 at the bottom, 10 at the top.
    const auto yOf = [&](double score) {
      // Nine steps of score span 200 pixels: 1 lies on the base line, 5.5 lies 100 above it, 10
      // lies 200 above it. The 20 pixels left at the top hold the rank number of a bar that
      // reaches 10.
      return plotTop + kPlotHeight - static_cast<int>((score - 1) / 9 * (kPlotHeight - 20));
    };
    for (int score : {1, 4, 7, 10}) {
      painter.setPen(QColor(0xdd, 0xdd, 0xdd));
      painter.drawLine(left, yOf(score), left + width * static_cast<int>(variant.bars.size()), yOf(score));
      painter.setPen(Qt::black);
      painter.drawText(QRect(kMargin, yOf(score) - 10, kAxis - 6, 20), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(score));
    }
    // Names stand roughly 60 pixels apart: under every second bar at width 28, every third at 19.
    const int labelStep = std::max(1, 60 / width);
    for (std::size_t i = 0; i < variant.bars.size(); ++i) {
      const PeriodBar& bar = variant.bars[i];
      const int x = left + static_cast<int>(i) * width;
      // A period without a mean gets no bar but keeps its place and its turn for a name.
      if (bar.mean) {
        const Mark mark = MarkOf(bar);
        const bool marked = mark != Mark::kNone;
        const QColor colour = mark == Mark::kBest ? kBest : mark == Mark::kWorst ? kWorst : kBar;
        const int y = yOf(*bar.mean);
        painter.fillRect(QRect(x, y, std::max(1, width - 1), plotTop + kPlotHeight - y), colour);
        if (marked) {
          painter.setPen(colour);
          // A marked bar has a rank, since MarkOf gives kNone without one.
          painter.drawText(QRect(x - 20, y - 20, width + 40, 18), Qt::AlignHCenter | Qt::AlignBottom,
                           QString::number(*bar.rank));
        }
      }
      if (i % static_cast<std::size_t>(labelStep) == 0) {
        painter.setPen(Qt::black);
        // Restoring undoes the shift and the turn, which would otherwise add up from name to name.
        painter.save();
        painter.translate(x + width / 2, plotTop + kPlotHeight + 4);
        painter.rotate(45);
        painter.drawText(QPoint(0, 8), bar.period);
        painter.restore();
      }
    }
  }
}

QString SaveBars(const BarsData& data, const QString& path) {
  return SavePicture(path, BarsSize(data),
                     QStringLiteral("Dagwaarde per periode, station %1").arg(data.station),
                     QStringLiteral("Gemiddelde dagwaarde per periode"),
                     [&data](QPainter& painter) { DrawBars(painter, data); });
}

}  // namespace calendar
