/*
 * Draws, for each variant, two bar charts side by side with a pair of bars per lead time, under
 * one heading and legend. The positions are worked out from the data by small helpers, and
 * CheckSize, CheckPanelCaption and DrawCheck use the same ones, so the canvas and what is painted
 * on it agree. SaveCheck gives SavePicture that size and title, with DrawCheck as the callback
 * that paints. Nothing is kept between calls.
 */
#include "check_picture.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "picture_file.h"

namespace pictures {
namespace {

constexpr int kMargin = 24;
constexpr int kLegend = 30;
constexpr int kCaption = 30;
constexpr int kPanelCaption = 24;
constexpr int kValueRoom = 18;
constexpr int kPlotHeight = 200;
constexpr int kLabels = 40;
constexpr int kAxis = 40;
constexpr int kBar = 22;       // one bar; a lead has two
constexpr int kLeadGap = 14;
constexpr int kPanelGap = 36;

const QColor kForecast{0x00, 0x72, 0xB2};
const QColor kReference{0xAA, 0xAA, 0xAA};

// The number of lead slots on the axis: the highest lead plus 1, as leads count from 0. Leads 0
// and 3 alone give four slots, two of them empty; without bars it is 1, so the axis still has a
// width.
int Leads(const CheckData& data) {
  int leads = 1;
  for (const VariantCheck& variant : data.variants) {
    for (const CheckBar& bar : variant.bars) leads = std::max(leads, bar.lead + 1);
  }
  return leads;
}

// Indexed by panel number: DrawCheck fills panel 1 from withinOne and panel 0 from equal, so the
// order here must match that.
const std::array<QString, 2> kPanelCaptions{QStringLiteral("gelijk aan de waargenomen dagwaarde"),
                                            QStringLiteral("hoogstens 1 ernaast")};

QFont CaptionFont() { return PictureFont(16, true); }

// A panel is as wide as its bars, and at least as wide as its caption: with
// few leads the captions would run into each other.
int PanelWidth(const CheckData& data) {
  int caption = 0;
  for (const QString& text : kPanelCaptions) {
    caption = std::max(caption, QFontMetrics(CaptionFont()).horizontalAdvance(text));
  }
  // With one lead the bars need 40 + 58 = 98 pixels and the wider caption decides; ten leads need
  // 40 + 580 = 620.
  return std::max(kAxis + Leads(data) * (2 * kBar + kLeadGap), caption);
}
int PanelHeight() { return kPanelCaption + kValueRoom + kPlotHeight + kLabels; }
// 30 + 282 + 16 = 328 pixels: the step from one variant to the next, used for both the size and
// the drawing.
int BlockHeight() { return kCaption + PanelHeight() + 16; }
int BlocksTop() { return kMargin + kHeadingHeight + kLegend; }

QString Percent(double value) { return QString::number(value, 'f', 0) + QStringLiteral(" %"); }

void DrawPanel(QPainter& painter, int left, int top, const QString& caption,
               const VariantCheck& variant, bool withinOne, int leads) {
  // The room above the plot holds the value over a bar of 100 %, which would otherwise run into
  // the caption.
  const int plotTop = top + kPanelCaption + kValueRoom;
  const int plotLeft = left + kAxis;
  // Screen y grows downwards, so the height is taken off the bottom line: 75 % lies 150 pixels
  // above it, 0 % on it. A percentage outside 0 to 100 would leave the plot; ReadCheck refuses
  // those.
  const auto yOf = [&](double percent) {
    return plotTop + kPlotHeight - static_cast<int>(std::lround(percent / 100 * kPlotHeight));
  };
  painter.setPen(Qt::black);
  painter.setFont(CaptionFont());
  painter.drawText(left, top + 17, caption);
  painter.setFont(PictureFont(12));
  for (int percent : {0, 25, 50, 75, 100}) {
    painter.setPen(QColor(0xdd, 0xdd, 0xdd));
    painter.drawLine(plotLeft, yOf(percent), plotLeft + leads * (2 * kBar + kLeadGap), yOf(percent));
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawText(QRect(left, yOf(percent) - 9, kAxis - 6, 18), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1 %").arg(percent));
  }
  for (const CheckBar& bar : variant.bars) {
    const std::optional<double> value = withinOne ? bar.withinOne : bar.equal;
    // A slot is 58 pixels wide, with the reference bar right of the forecast's: for lead 2 they
    // start at 116 and 138 from plotLeft.
    const int x = plotLeft + bar.lead * (2 * kBar + kLeadGap) + (bar.reference ? kBar : 0);
    // No value leaves the place empty, while a value of 0 still gets its "0 %" above a bar without
    // height.
    if (value) {
      const int y = yOf(*value);
      painter.fillRect(QRect(x + 1, y, kBar - 2, plotTop + kPlotHeight - y),
                       bar.reference ? kReference : kForecast);
      painter.setPen(Qt::black);
      painter.setFont(PictureFont(11));
      painter.drawText(QRect(x - 4, y - kValueRoom, kBar + 8, kValueRoom - 1),
                       Qt::AlignHCenter | Qt::AlignBottom, Percent(*value));
    }
  }
  painter.setPen(Qt::black);
  painter.setFont(PictureFont(13));
  for (int lead = 0; lead < leads; ++lead) {
    // Centred under the two bars (44 pixels), not under the slot with its gap.
    painter.drawText(QRect(plotLeft + lead * (2 * kBar + kLeadGap), plotTop + kPlotHeight + 3,
                           2 * kBar, 17),
                     Qt::AlignHCenter | Qt::AlignTop, QString::number(lead));
  }
  painter.drawText(QRect(plotLeft, plotTop + kPlotHeight + 21, leads * (2 * kBar + kLeadGap), 17),
                   Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("dagen vooruit"));
}

}  // namespace

QString CheckTitle(const CheckData& data) {
  QString title = QStringLiteral("Hoe vaak klopte de verwachte dagwaarde, ") +
                  PlaceText(data.station, data.stationName);
  // front() is reached with exactly one variant only; an empty list takes the other branch.
  title += QStringLiteral(", ") + (data.variants.size() == 1 ? Caption(data.variants.front().variant)
                                                            : QStringLiteral("alle versies"));
  return title + QStringLiteral(", ") + data.period;
}

QRect CheckPanelCaption(const CheckData& data, int panel) {
  const int left = kMargin + panel * (PanelWidth(data) + kPanelGap);
  // Measured in the font DrawPanel writes the caption in, with the top of the first variant's
  // block; DrawCheck uses only left(), which is the same for all blocks.
  const QFontMetrics metrics(CaptionFont());
  return {left, BlocksTop() + kCaption, metrics.horizontalAdvance(kPanelCaptions[static_cast<std::size_t>(panel)]),
          metrics.height()};
}

QSize CheckSize(const CheckData& data) {
  // Without variants there is still room for one block.
  const int variants = std::max(1, static_cast<int>(data.variants.size()));
  return {std::max({2 * kMargin + 2 * PanelWidth(data) + kPanelGap, 900,
                    2 * kMargin + HeadingWidth(CheckTitle(data), data.source)}),
          BlocksTop() + variants * BlockHeight() + kMargin};
}

void DrawCheck(QPainter& painter, const CheckData& data) {
  painter.fillRect(QRect(QPoint(), CheckSize(data)), Qt::white);
  DrawHeading(painter, kMargin, kMargin, CheckTitle(data), data.source);
  const int legendTop = kMargin + kHeadingHeight;
  painter.setFont(PictureFont(14));
  painter.fillRect(QRect(kMargin, legendTop + 2, 18, 16), kForecast);
  painter.setPen(Qt::black);
  painter.drawText(kMargin + 24, legendTop + 15, QStringLiteral("verwachting"));
  painter.fillRect(QRect(kMargin + 130, legendTop + 2, 18, 16), kReference);
  painter.drawText(kMargin + 154, legendTop + 15,
                   QStringLiteral("gisteren: de dagwaarde van de dag voor de modelrun, als verwachting"));
  // Taken over all variants, so that the same lead stands at the same x in each block.
  const int leads = Leads(data);
  for (std::size_t v = 0; v < data.variants.size(); ++v) {
    const int top = BlocksTop() + static_cast<int>(v) * BlockHeight();
    painter.setPen(Qt::black);
    painter.setFont(PictureFont(18, true));
    painter.drawText(kMargin, top + 20, Heading(data.variants[v].variant));
    for (int panel = 0; panel < 2; ++panel) {
      DrawPanel(painter, CheckPanelCaption(data, panel).left(), top + kCaption,
                kPanelCaptions[static_cast<std::size_t>(panel)], data.variants[v], panel == 1,
                leads);
    }
  }
}

QString SaveCheck(const CheckData& data, const QString& path) {
  return SavePicture(path, CheckSize(data), CheckTitle(data),
                     QStringLiteral("Hoe vaak de verwachte dagwaarde klopte, per dag vooruit"),
                     [&data](QPainter& painter) { DrawCheck(painter, data); });
}

}  // namespace pictures
