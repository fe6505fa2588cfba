/*
 * Holds the text, font, colour and heading helpers that pictures share, and turns a drawing
 * callback into a PNG or SVG file. SavePicture opens the file, hands the callback a painter on a
 * QImage or a QSvgGenerator, and writes the finished bytes from memory. Captions, dates and means
 * come out in Dutch notation. The measuring functions use the same fonts and line breaking as the
 * drawing ones, so a size computed beforehand fits what is drawn later. One string is shared by
 * the whole process, the title lead; it has to be set before a heading is measured or drawn.
 */
#include "picture_file.h"

#include <QFile>
#include <QDate>
#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <limits>
#include <array>
#include <cerrno>

#include "system_error.h"

namespace pictures {
namespace {

// What went wrong with the file, in Dutch: QFile's own texts are English.
QString WriteError(const char* what) {
  // The reason comes from errno, so call this straight after the failing step, before another call
  // can overwrite it.
  return QString::fromUtf8(what) + QStringLiteral(": ") +
         QString::fromStdString(care::SystemErrorText(errno));
}

}  // namespace

QString Caption(scoring::TScoreVariant variant) {
  // Indexed by the enum's numeric value: the order here has to follow TScoreVariant, and a variant
  // added there needs its caption here.
  constexpr std::array<const char*, 3> kCaptions{"NMB-versie", "Weer Online-versie",
                                                 "zonneschijnversie"};
  return QString::fromUtf8(kCaptions[static_cast<std::size_t>(variant)]);
}

QString Heading(scoring::TScoreVariant variant) {
  QString caption = Caption(variant);
  // Only the first letter changes; the captions that already start with a capital stay as they
  // are.
  caption[0] = caption[0].toUpper();
  return caption;
}

QString MonthName(int month) {
  constexpr std::array<const char*, 12> kMonths{"jan", "feb", "mrt", "apr", "mei", "jun",
                                                "jul", "aug", "sep", "okt", "nov", "dec"};
  // The month is not checked. An invalid QDate gives month 0, so callers must pass valid dates
  // only.
  return QString::fromLatin1(kMonths[static_cast<std::size_t>(month - 1)]);
}

QString DayText(QDate date) {
  return QStringLiteral("%1 %2 %3").arg(date.day()).arg(MonthName(date.month())).arg(date.year());
}

QString MeanText(double mean) { return QString::number(mean, 'f', 1).replace(u'.', u','); }

QFont PictureFont(int pixels, bool bold) {
  QFont font(QStringLiteral("Carlito"));
  // Pixels rather than points, so that text keeps its proportion to layouts that are counted in
  // pixels.
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QColor Pale(const QColor& colour) {
  // Each channel keeps 35% and gets 65% white: 0 becomes 0.65 and 1 stays 1. The result is opaque.
  return QColor::fromRgbF(0.35f * colour.redF() + 0.65f, 0.35f * colour.greenF() + 0.65f,
                          0.35f * colour.blueF() + 0.65f);
}

QColor TextOn(const QColor& fill) {
  // Green weighs most and blue least, as the eye sees them: pure green gives 0.72 and gets black
  // text, pure red gives 0.21 and gets white.
  const double luminance = 0.2126 * fill.redF() + 0.7152 * fill.greenF() + 0.0722 * fill.blueF();
  return luminance > 0.45 ? QColor(Qt::black) : QColor(Qt::white);
}

QString KnmiSource() {
  return QStringLiteral("Bron: KNMI, uurgegevens van het weer in Nederland (open data, CC0)");
}


QString PlaceText(int station, const QString& name) {
  if (name.startsWith(QStringLiteral("plaats "))) return name;
  QString text = QStringLiteral("station %1").arg(station);
  if (!name.isEmpty()) text += u' ' + name;
  return text;
}

namespace {

// The source line's lines within `width`, broken between words.
QStringList SourceLines(const QString& source, int width) {
  // The same font size as DrawHeadingWithin uses for the source; if they differ, lines break at
  // the wrong width.
  const QFontMetrics metrics(PictureFont(15));
  QStringList lines;
  QString line;
  for (const QString& word : (source.isEmpty() ? KnmiSource() : source).split(u' ')) {
    const QString longer = line.isEmpty() ? word : line + u' ' + word;
    // A word wider than `width` still gets a line of its own; without the isEmpty test an empty
    // line would come before it.
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  // The last line is added unconditionally, so there is at least one line, which
  // HeadingHeightWithin counts on.
  lines.push_back(line);
  return lines;
}

constexpr int kSourceLineHeight = 20;

QString& TitleLead() {
  static QString lead;
  return lead;
}

}  // namespace

void SetTitleLead(const QString& lead) { TitleLead() = lead; }
QString Titled(const QString& title) { return TitleLead() + title; }

int HeadingHeightWithin(const QString& source, int width) {
  // kHeadingHeight already includes the first source line; three lines take 56 + 2 * 20 = 96.
  return kHeadingHeight + (static_cast<int>(SourceLines(source, width).size()) - 1) * kSourceLineHeight;
}

void DrawHeadingWithin(QPainter& painter, int left, int top, const QString& title, const QString& source,
                       int width) {
  painter.setPen(Qt::black);
  painter.setFont(PictureFont(22, true));
  painter.drawText(left, top + 20, Titled(title));
  painter.setFont(PictureFont(15));
  painter.setPen(QColor(0x40, 0x40, 0x40));
  int baseline = top + 44;
  for (const QString& line : SourceLines(source, width)) {
    painter.drawText(left, baseline, line);
    baseline += kSourceLineHeight;
  }
  painter.setPen(Qt::black);
}

void DrawHeading(QPainter& painter, int left, int top, const QString& title, const QString& source) {
  // No line can be wider than the largest int, so the source stays on one line.
  DrawHeadingWithin(painter, left, top, title, source, std::numeric_limits<int>::max());
}

int HeadingWidth(const QString& title, const QString& source) {
  return std::max(QFontMetrics(PictureFont(22, true)).horizontalAdvance(Titled(title)),
                  QFontMetrics(PictureFont(15)).horizontalAdvance(source.isEmpty() ? KnmiSource()
                                                                                   : source));
}

// The SVG as a page and a viewer take it: sized in pixels (Qt writes
// millimetres), and the font with fallbacks where Carlito is missing.
QByteArray ForTheWeb(QByteArray svg, QSize size) {
  static const QRegularExpression kSize(QStringLiteral("<svg width=\"[0-9.]+mm\" height=\"[0-9.]+mm\""));
  const QString sized = QStringLiteral("<svg width=\"%1\" height=\"%2\"").arg(size.width()).arg(size.height());
  QString text = QString::fromUtf8(svg);
  // Where the pattern finds no match, the text passes through unchanged and keeps the size Qt
  // wrote.
  text.replace(kSize, sized);
  text.replace(QStringLiteral("font-family=\"Carlito\""),
               QStringLiteral("font-family=\"Carlito, Calibri, Liberation Sans, Arial, sans-serif\""));
  return text.toUtf8();
}

QString SavePicture(const QString& path, QSize size, const QString& title,
                    const QString& description, const std::function<void(QPainter&)>& draw) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  // Tested before the file is opened, so an unknown extension does not truncate anything.
  if (suffix != u"png" && suffix != u"svg") {
    return QStringLiteral("onbekend soort plaatje '%1' (kies .png of .svg)").arg(path);
  }
  // The caller writes a temporary file of its own and puts it in place:
  // this one is written in place, so that it stays the caller's file.
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return WriteError("kan niet schrijven");
  if (suffix == u"png") {
    // The image starts with undefined pixels: `draw` has to fill the whole background itself.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter);
    painter.end();
    // Encoded in memory first: a write that fails is then said as the
    // file's own error (a full disk, a size limit), not libpng's.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    if (!image.save(&encoded, "PNG")) return QStringLiteral("het PNG-bestand kon niet worden gemaakt");
    if (file.write(encoded.data()) != encoded.data().size()) return WriteError("schrijven mislukt");
  } else {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    // A view box equal to the size makes one drawing unit one pixel, as in the PNG. Both are set
    // before the painter starts, since Qt refuses to change them on an active generator.
    generator.setViewBox(QRect(QPoint(), size));
    generator.setTitle(Titled(title));
    generator.setDescription(description);
    QPainter painter(&generator);
    draw(painter);
    // Ending the painter makes the generator write the document; before this the buffer is not
    // complete.
    painter.end();
    if (file.write(ForTheWeb(buffer.data(), size)) < 0) return WriteError("schrijven mislukt");
  }
  // QFile buffers its writes, so a full disk may show only at this flush.
  if (!file.flush() || file.error() != QFileDevice::NoError) return WriteError("schrijven mislukt");
  return {};
}

}  // namespace pictures
