#include "map_picture.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "calendar_picture.h"
#include "clipping.h"
#include "country.h"
#include "land_grid.h"
#include "period_bars.h"
#include "picture_file.h"

namespace pictures {
namespace {

constexpr int kMargin = 24;
constexpr int kMapWidth = 440;       // the country's width on a map
constexpr int kMapPadding = 14;      // sea and neighbours around it
constexpr int kInsetGap = 16;        // between the country and its enlarged west
constexpr int kPanelCaption = 22;    // "vr 18 dec 2026" above a map
constexpr int kListWidth = 300;      // "Het mooist" under a map
constexpr double kLongestName = 160; // a name beside its disc, at most
constexpr int kListHeight = 128;
constexpr int kPanelGap = 22;
constexpr int kVariantCaption = 30;  // "NMB-versie" above a row of maps
constexpr int kLegendLine = 22;
constexpr int kNamePixels = 10;
constexpr int kFigurePixels = 11;
constexpr int kBestCount = 5;

const QColor kSea{0xd6, 0xe6, 0xf2};
const QColor kNeighbour{0xec, 0xec, 0xea};
const QColor kLand{0xfb, 0xfa, 0xf5};
const QColor kCoast{0x80, 0x80, 0x80};
const QColor kBorder{0xb0, 0xb0, 0xb0};
const QColor kNoGrade{0x9e, 0x9e, 0x9e};
const QColor kLeader{0x50, 0x50, 0x50};
const QColor kSeaRing{0x2b, 0x6c, 0xb0};  // round a disc at sea

// The chance of 7 or higher in five bands of 20 %, light to dark green.
constexpr std::array<QRgb, 5> kChanceColours{0xe3f4e9, 0xb4e2c3, 0x7ccb98, 0x3fae6e, 0x1e7d4a};

QColor ChanceColour(double percent) {
  const auto band = static_cast<std::size_t>(std::clamp(static_cast<int>(percent / 20), 0, 4));
  return QColor::fromRgb(kChanceColours[band]);
}

// The country in the picture's own terms: polygons of points in km.
MapOutline InPolygons(const geo::Country& country) {
  MapOutline outline;
  if (!country.problem.empty()) {
    outline.problem = QString::fromStdString(country.problem);
    return outline;
  }
  outline.dataset = QString::fromStdString(country.dataset);
  for (const auto& [rings, into] : {std::pair{&country.netherlands, &outline.netherlands},
                                    std::pair{&country.neighbours, &outline.neighbours}}) {
    for (const geo::Ring& ring : *rings) {
      QPolygonF& polygon = into->emplace_back();
      polygon.reserve(static_cast<qsizetype>(ring.size()));
      for (const geo::Km& at : ring) polygon.append(QPointF(at.x, at.y));
    }
  }
  const geo::Bounds& b = country.bounds;
  outline.bounds = QRectF(QPointF(b.west, b.south), QPointF(b.east, b.north));
  return outline;
}

// The country's outline, read once from the map data installed with the
// program (MapDataPath); empty, with its problem, when it cannot be had.
const MapOutline& CountryOutline() {
  static const MapOutline outline = [] {
    MapOutline read = InPolygons(geo::InstalledCountry());
    if (!read.problem.isEmpty()) return read;
    // Room for the stations at sea too: Huibertgat in the north, the
    // platforms off Zeeland in the west.
    for (const auto& [latitude, longitude] : {std::pair{53.62, 6.4}, std::pair{51.5, 3.2}}) {
      const QPointF km = Project(latitude, longitude);
      read.bounds |= QRectF(km, QSizeF(0.01, 0.01));
    }
    return read;
  }();
  return outline;
}

// Whether `set` did not hold `name` yet; it does now.
bool Insert(QSet<QString>& set, const QString& name) {
  const qsizetype before = set.size();
  set.insert(name);
  return set.size() > before;
}

// The enlarged west and south-west in degrees: from the IJmond down to
// Zeeland's platforms, from the Vlakte van de Raan east to Gilze-Rijen.
constexpr double kWestWest = 3.15;
constexpr double kWestEast = 5.0;
constexpr double kWestSouth = 51.17;
constexpr double kWestNorth = 52.56;

QRectF WestKm() {
  double left = std::numeric_limits<double>::max();
  double right = -left;
  double bottom = left;
  double top = -left;
  for (const double latitude : {kWestSouth, kWestNorth}) {
    for (const double longitude : {kWestWest, kWestEast}) {
      const QPointF km = Project(latitude, longitude);
      left = std::min(left, km.x());
      right = std::max(right, km.x());
      bottom = std::min(bottom, km.y());
      top = std::max(top, km.y());
    }
  }
  return {QPointF(left, bottom), QPointF(right, top)};
}

// Whether the maps enlarge the west: when a place of theirs lies there.
bool ShowsWest(const MapData& data) {
  const MapView west = WestView({});
  for (const VariantMaps& maps : data.variants) {
    for (const MapPanel& panel : maps.panels) {
      for (const MapSpot& spot : panel.spots) {
        if (spot.cellKm == 0 && west.Shows(spot.latitude, spot.longitude)) return true;
      }
    }
  }
  return false;
}

// The country and, with west, its enlarged west beside it, as tall.
QSizeF MapsBox(bool west) {
  const QSizeF country = CountryView({}).Box();
  return {country.width() + (west ? kInsetGap + WestView({}).Box().width() : 0), country.height()};
}

QPointF WestCorner(QPointF countryCorner) {
  return {countryCorner.x() + CountryView({}).Box().width() + kInsetGap, countryCorner.y()};
}

int PanelWidth(bool west) { return static_cast<int>(std::ceil(MapsBox(west).width())) + kPanelGap; }
int PanelHeight() {
  return kPanelCaption + static_cast<int>(std::ceil(MapsBox(false).height())) + kListHeight + kPanelGap;
}

std::size_t MostPanels(const MapData& data) {
  std::size_t most = 1;
  for (const VariantMaps& maps : data.variants) most = std::max(most, maps.panels.size());
  return most;
}

// With the west enlarged, maps under each other, two side by side when
// there are many; without, two for a few, three for many.
int Columns(const MapData& data) {
  const std::size_t panels = MostPanels(data);
  if (ShowsWest(data)) return panels <= 3 ? 1 : 2;
  return panels == 1 ? 1 : panels <= 4 ? 2 : 3;
}

int Rows(const VariantMaps& maps, int columns) {
  return std::max(1, static_cast<int>((maps.panels.size() + static_cast<std::size_t>(columns) - 1) /
                                      static_cast<std::size_t>(columns)));
}

// The size of a field's cells, in km; 0: the maps are no field.
double FieldKm(const MapData& data) {
  double km = 0;
  for (const VariantMaps& maps : data.variants) {
    for (const MapPanel& panel : maps.panels) {
      for (const MapSpot& spot : panel.spots) km = std::max(km, spot.cellKm);
    }
  }
  return km;
}

// A field has no discs at sea: its legend ends with its scale.
int LegendLines(const MapData& data) {
  if (FieldKm(data) > 0) return 2;
  return data.kind == MapKind::kMean || data.kind == MapKind::kPeriods ? 4 : 3;
}

int BlocksTop(const MapData& data) {
  return kMargin + kHeadingHeight + LegendLines(data) * kLegendLine + 12;
}

QString Weekday(QDate date) {
  constexpr std::array<const char*, 7> kWeekdays{"ma", "di", "wo", "do", "vr", "za", "zo"};
  return QString::fromLatin1(kWeekdays[static_cast<std::size_t>(date.dayOfWeek() - 1)]);
}

// "vr 18 dec 2026", "zomer 2024", "1 jun 2024 t/m 31 aug 2024".
QString PanelCaption(MapKind kind, const QString& key) {
  if (kind == MapKind::kPeriods) {
    // A winter is December of the year before and January and February.
    if (key.endsWith(QStringLiteral("-winter"))) {
      const int year = key.left(4).toInt();
      return PeriodLabel(key) + QStringLiteral(" (dec %1 t/m feb %2)").arg(year - 1).arg(year);
    }
    return PeriodLabel(key);
  }
  if (kind == MapKind::kMean || key.contains(u'/')) {  // a window: a mean, or the weekend's odds
    const QStringList ends = key.split(u'/');
    const QDate first = QDate::fromString(ends.value(0), Qt::ISODate);
    const QDate last = QDate::fromString(ends.value(1), Qt::ISODate);
    return first == last ? DayText(first) : DayText(first) + QStringLiteral(" t/m ") + DayText(last);
  }
  const QDate date = QDate::fromString(key, Qt::ISODate);
  return Weekday(date) + u' ' + DayText(date);
}

QString MapTitle(const MapData& data) {
  QString what;
  switch (data.kind) {
    case MapKind::kDays: what = QStringLiteral("Dagwaarde per dag"); break;
    case MapKind::kMean: what = QStringLiteral("Gemiddelde dagwaarde"); break;
    case MapKind::kPeriods: what = QStringLiteral("Gemiddelde dagwaarde per periode"); break;
    case MapKind::kChances: what = QStringLiteral("Kans op een 7 of hoger"); break;
  }
  what += QStringLiteral(", ") + (data.variants.size() == 1 ? Caption(data.variants.front().variant)
                                                           : QStringLiteral("alle versies"));
  const std::vector<MapPanel>& panels = data.variants.front().panels;
  if (!panels.empty()) {
    if (data.kind == MapKind::kMean || panels.front().key.contains(u'/')) {
      return what + QStringLiteral(", ") + PanelCaption(data.kind, panels.front().key);
    }
    QString first = panels.front().key;
    QString last = panels.back().key;
    const auto shown = [&](const QString& key) {
      return data.kind == MapKind::kPeriods ? PeriodLabel(key) : DayText(QDate::fromString(key, Qt::ISODate));
    };
    what += QStringLiteral(", ") + shown(first);
    if (last != first) what += QStringLiteral(" t/m ") + shown(last);
  }
  return what;
}

QString MapSource(const MapData& data) { return data.source.isEmpty() ? KnmiSource() : data.source; }

// The map's own source, under the maps.
QString CountrySource() {
  return QStringLiteral("Kaart: ") + CountryOutline().dataset +
         QStringLiteral(" (Digital Chart of the World, LGPL-3.0-or-later), stereografische projectie "
                        "rond Amersfoort zoals de Rijksdriehoeksmeting");
}
constexpr int kCountrySourceLine = 22;

QColor DiscColour(MapKind kind, const MapSpot& spot) {
  if (spot.outOfRange) return CellColour(kUnknown);
  if (!spot.value) return Qt::white;
  if (kind == MapKind::kChances) return ChanceColour(*spot.value);
  const double grade = std::clamp(std::floor(*spot.value + 0.5), 1.0, 10.0);
  QColor colour = CellColour(static_cast<signed char>(grade));
  if (!spot.complete) {  // a pale disc: a mean of too few days
    colour = Pale(colour);
  }
  return colour;
}

void DrawDisc(QPainter& painter, QPointF centre, MapKind kind, const MapSpot& spot) {
  const QColor fill = DiscColour(kind, spot);
  const bool hollow = !spot.value && !spot.outOfRange;
  QPen ring(hollow ? kNoGrade : QColor(0x30, 0x30, 0x30), hollow ? 1.6 : 0.8);
  if (!spot.complete && !hollow) ring.setStyle(Qt::DashLine);
  if (spot.atSea) {  // a blue ring round it: at sea, not ranked
    painter.setPen(QPen(kSeaRing, 2.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, kDiscRadius + 2.2, kDiscRadius + 2.2);
  }
  painter.setPen(ring);
  painter.setBrush(fill);
  painter.drawEllipse(centre, kDiscRadius, kDiscRadius);
  // Above or below the month's normal: a small triangle up or down at the
  // disc's upper right.
  if (const int against = kind == MapKind::kChances ? AgainstNormal(spot) : 0; against != 0) {
    const QPointF tip(centre.x() + kDiscRadius + 2, centre.y() - kDiscRadius + (against > 0 ? -1 : 7));
    const double rise = against > 0 ? 6 : -6;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x20, 0x20));
    painter.drawPolygon(QPolygonF{tip, tip + QPointF(-4, rise), tip + QPointF(4, rise)});
  }
  const QString figure = FigureText(kind, spot);
  if (figure.isEmpty()) return;
  painter.setPen(TextOn(fill));
  painter.setFont(PictureFont(figure.size() > 2 ? kFigurePixels - 1 : kFigurePixels, true));
  painter.drawText(QRectF(centre.x() - kDiscRadius, centre.y() - kDiscRadius, 2 * kDiscRadius,
                          2 * kDiscRadius),
                   Qt::AlignCenter, figure);
}

// A polygon in km as `view` draws it.
QPolygonF OnMap(const MapView& view, const QPolygonF& polygon) {
  QPolygonF points;
  points.reserve(polygon.size());
  for (const QPointF& km : polygon) points.append(view.ToMap(km));
  return points;
}

// `polygon` in km as `view` draws it, filled and outlined within the
// view's frame: cut there, since an SVG keeps no clip.
void DrawInFrame(QPainter& painter, const MapView& view, const QPolygonF& polygon, const QBrush& fill,
                 const QPen& line) {
  const QRectF box(view.corner, view.Box());
  const QPolygonF onMap = OnMap(view, polygon);
  if (fill.style() != Qt::NoBrush) {
    const QPolygonF inside = ClipToBox(onMap, box);
    if (!inside.isEmpty()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(fill);
      painter.drawPolygon(inside);
    }
  }
  painter.setPen(line);
  painter.setBrush(Qt::NoBrush);
  for (const QPolygonF& part : OutlineInBox(onMap, box)) painter.drawPolyline(part);
}

void DrawCountry(QPainter& painter, const MapView& view) {
  const MapOutline& outline = CountryOutline();
  painter.setPen(Qt::NoPen);
  painter.setBrush(kSea);
  painter.drawRect(QRectF(view.corner, view.Box()));
  for (const QPolygonF& polygon : outline.neighbours) {
    DrawInFrame(painter, view, polygon, kNeighbour, QPen(kBorder, 0.8));
  }
  for (const QPolygonF& polygon : outline.netherlands) {
    DrawInFrame(painter, view, polygon, kLand, QPen(kCoast, 0.8));
  }
}

QString BestHeading(MapKind kind) {
  return kind == MapKind::kChances ? QStringLiteral("Grootste kans op 7 of hoger")
                                   : QStringLiteral("Het mooist");
}

// Why a map ranks nothing.
QString NothingRanked(MapKind kind, const std::vector<MapSpot>& spots) {
  const auto any = [&](auto&& test) { return std::any_of(spots.begin(), spots.end(), test); };
  if (any([](const MapSpot& spot) { return spot.value && !spot.outOfRange && !spot.complete; }) &&
      !any([](const MapSpot& spot) { return spot.value && !spot.outOfRange && spot.complete && !spot.atSea; })) {
    return QStringLiteral("niets gerangschikt: geen plaats heeft 90 % van de dagen");
  }
  if (any([](const MapSpot& spot) { return spot.value && !spot.outOfRange; })) {
    return QStringLiteral("niets gerangschikt: alleen plaatsen op zee");
  }
  return kind == MapKind::kChances ? QStringLiteral("geen kansen") : QStringLiteral("geen dagwaarden");
}

// "7: Berkhout, Cabauw Mast en 20 andere" within `width`: names that do
// not fit are counted with the others.
QString TieText(MapKind kind, const BestLine& line, const QFontMetricsF& metrics, double width, bool areas) {
  const QString figure = line.figure + (kind == MapKind::kChances ? QStringLiteral(" %") : QString());
  for (qsizetype named = line.names.size();; --named) {
    const int more = line.more + static_cast<int>(line.names.size() - named);
    QString text = figure + (areas ? QStringLiteral(": rond ") : QStringLiteral(": "));
    for (qsizetype i = 0; i < named; ++i) {
      text += (i == 0 ? QString() : i + 1 == named && more == 0 ? QStringLiteral(" en ") : QStringLiteral(", ")) +
              line.names[i];
    }
    if (more > 0) text += QStringLiteral(" en %1 andere").arg(more);
    if (named <= 1 || metrics.horizontalAdvance(text) <= width) {
      return metrics.elidedText(text, Qt::ElideRight, width);
    }
  }
}

// Under a map: the best places, a line per figure with every place that
// shares it ("7: Berkhout, Cabauw Mast en 20 andere"), best first; on the
// odds' map the largest chances, in %. A map that ranks nothing says why.
void DrawBest(QPainter& painter, QPointF corner, MapKind kind, const std::vector<MapSpot>& spots,
              double width) {
  painter.setPen(Qt::black);
  painter.setFont(PictureFont(13, true));
  painter.drawText(QPointF(corner.x(), corner.y() + 16), BestHeading(kind));
  const QFont font = PictureFont(12);
  const QFontMetricsF metrics(font);
  painter.setFont(font);
  double y = corner.y() + 36;
  const std::vector<BestLine> lines = BestPlaces(kind, spots);
  if (lines.empty()) {
    painter.setPen(kNoGrade);
    painter.drawText(QPointF(corner.x(), y), NothingRanked(kind, spots));
    return;
  }
  for (const BestLine& line : lines) {
    painter.setPen(Qt::black);
    painter.drawText(QPointF(corner.x(), y), TieText(kind, line, metrics, width, IsField(spots)));
    y += 17;
  }
}

QString LabelText(MapKind kind, const MapSpot& spot) {
  QString suffix;
  if (!spot.note.isEmpty()) {
    suffix = QStringLiteral(" · ") + spot.note;
  } else if (kind == MapKind::kMean && spot.graded >= 0) {
    suffix = QStringLiteral(" · %1 %2").arg(spot.graded).arg(spot.graded == 1 ? u"dag" : u"dagen");
  }
  // A long name is shortened, so that it stays within its map.
  const QFontMetricsF metrics(PictureFont(kNamePixels));
  return metrics.elidedText(spot.name, Qt::ElideRight, kLongestName - metrics.horizontalAdvance(suffix)) +
         suffix;
}

// A bar of `km` in the map's lower right corner: Germany on the country's
// map, Belgium on the west's, where no station stands.
void DrawScale(QPainter& painter, const MapView& view, int km) {
  const QSizeF box = view.Box();
  const double length = km * view.scale;
  const QPointF right(view.corner.x() + box.width() - 12, view.corner.y() + box.height() - 12);
  const QPointF left(right.x() - length, right.y());
  painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.4));
  painter.drawLine(left, right);
  painter.drawLine(left, left - QPointF(0, 4));
  painter.drawLine(right, right - QPointF(0, 4));
  painter.setFont(PictureFont(10));
  painter.drawText(QRectF(left.x(), left.y() - 18, length, 14), Qt::AlignCenter, QStringLiteral("%1 km").arg(km));
}

// The names in their boxes, on a light veil, so that coasts, borders and
// a field's cells do not cross them.
void DrawNames(QPainter& painter, const std::vector<SpotPlace>& places, const std::vector<QString>& labels) {
  painter.setFont(PictureFont(kNamePixels));
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (places[i].label.isEmpty()) continue;
    painter.fillRect(places[i].label, QColor(0xff, 0xff, 0xff, 0xa0));
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.drawText(places[i].label, Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
  }
}

// The discs and names of `spots` on the map of `view`; a spot with an
// empty label gets no name.
void DrawSpots(QPainter& painter, MapKind kind, const MapView& view, const std::vector<MapSpot>& spots,
               const std::vector<QString>& labels) {
  const std::vector<SpotPlace> places = PlaceSpots(spots, view, labels);
  // Leader lines first, so that discs and names lie over them.
  painter.setPen(QPen(kLeader, 0.8));
  for (const SpotPlace& place : places) {
    if (QLineF(place.spot, place.disc).length() > 1.5) {
      painter.setBrush(kLeader);
      painter.drawEllipse(place.spot, 1.6, 1.6);
      painter.drawLine(place.spot, place.disc);
    }
    if (place.label.isEmpty()) continue;
    const QPointF nearest(std::clamp(place.disc.x(), place.label.left(), place.label.right()),
                          std::clamp(place.disc.y(), place.label.top(), place.label.bottom()));
    if (QLineF(place.disc, nearest).length() > kDiscRadius + 7) {
      painter.drawLine(place.disc, nearest);
    }
  }
  for (std::size_t i = 0; i < places.size(); ++i) DrawDisc(painter, places[i].disc, kind, spots[i]);
  DrawNames(painter, places, labels);
}

// The grid's places of `spots`, each cell in the colour of its grade, then
// all that is not the Netherlands' land painted over them again (the sea,
// the IJsselmeer, the neighbours), so that the field stops at the coast.
void DrawField(QPainter& painter, MapKind kind, const MapView& view, const std::vector<MapSpot>& spots) {
  const QRectF box(view.corner, view.Box());
  painter.setPen(Qt::NoPen);
  for (const MapSpot& spot : spots) {
    if (spot.cellKm <= 0) continue;
    const geo::Cell cell = geo::CellOf(geo::Project(spot.latitude, spot.longitude), spot.cellKm);
    const QPointF middle(cell.column * spot.cellKm, cell.row * spot.cellKm);
    const QPointF half(spot.cellKm / 2, spot.cellKm / 2);
    // A hair larger, so that no seam shows between cells.
    const QRectF onMap = QRectF(view.ToMap(middle - half), view.ToMap(middle + half))
                             .normalized()
                             .adjusted(-0.25, -0.25, 0.25, 0.25)
                             .intersected(box);
    if (onMap.isEmpty()) continue;
    painter.setBrush(DiscColour(kind, spot));
    painter.drawRect(onMap);
  }
  const MapOutline& outline = CountryOutline();
  QPainterPath water;
  water.setFillRule(Qt::OddEvenFill);
  water.addRect(box);
  for (const QPolygonF& polygon : outline.netherlands) {
    const QPolygonF inside = ClipToBox(OnMap(view, polygon), box);
    if (!inside.isEmpty()) water.addPolygon(inside);
  }
  painter.setBrush(kSea);
  painter.drawPath(water);
  for (const QPolygonF& polygon : outline.neighbours) {
    DrawInFrame(painter, view, polygon, kNeighbour, QPen(kBorder, 0.8));
  }
  for (const QPolygonF& polygon : outline.netherlands) {
    DrawInFrame(painter, view, polygon, Qt::NoBrush, QPen(kCoast, 0.8));
  }
}

// A mark's name on a field with its figure: "De Bilt: 7", "De Bilt: 44 %",
// the name alone without a figure.
QString MarkText(MapKind kind, const MapSpot& spot) {
  const QString figure = FigureText(kind, spot);
  if (figure.isEmpty()) return spot.name;
  return spot.name + QStringLiteral(": ") + figure + (kind == MapKind::kChances ? QStringLiteral(" %") : QString());
}

// On a field, the stations and places of their own: a small mark each,
// with its name beside it.
void DrawMarks(QPainter& painter, const MapView& view, const std::vector<MapSpot>& spots,
               const std::vector<QString>& labels) {
  const std::vector<SpotPlace> places = PlaceSpots(spots, view, labels);
  for (const SpotPlace& place : places) {
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.4));
    painter.setBrush(Qt::white);
    painter.drawEllipse(place.spot, 3.2, 3.2);
  }
  DrawNames(painter, places, labels);
}

// A map of the country beside its enlarged west: on the country's map the
// west's stations are discs without names inside a frame, the enlargement
// names them.
void DrawPanel(QPainter& painter, QPointF corner, MapKind kind, const MapPanel& panel, bool enlarged) {
  painter.setPen(Qt::black);
  painter.setFont(PictureFont(14, true));
  painter.drawText(QPointF(corner.x(), corner.y() + 15), PanelCaption(kind, panel.key));
  const MapView country = CountryView(QPointF(corner.x(), corner.y() + kPanelCaption));
  const MapView west = WestView(WestCorner(country.corner));
  // On a field the grid's cells cover the land.
  const bool field = IsField(panel.spots);
  DrawCountry(painter, country);
  if (field) DrawField(painter, kind, country, panel.spots);
  DrawScale(painter, country, 50);
  if (enlarged) {
    DrawCountry(painter, west);
    if (field) DrawField(painter, kind, west, panel.spots);
    const QRectF framed(country.ToMap(WestKm().bottomLeft()), country.ToMap(WestKm().topRight()));
    painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(framed.normalized());
    painter.setPen(QColor(0x30, 0x30, 0x30));
    painter.setFont(PictureFont(11, true));
    painter.drawText(QPointF(west.corner.x() + 6, west.corner.y() + 15), QStringLiteral("Het westen vergroot"));
    DrawScale(painter, west, 20);
  }

  std::vector<MapSpot> spots = panel.spots;
  for (MapSpot& spot : spots) spot.atSea = spot.cellKm == 0 && AtSea(spot.latitude, spot.longitude);
  std::vector<MapSpot> ownSpots;
  std::vector<QString> countryLabels;
  std::vector<MapSpot> westSpots;
  std::vector<QString> westLabels;
  for (const MapSpot& spot : spots) {
    if (spot.cellKm > 0) continue;
    ownSpots.push_back(spot);
    const bool inWest = enlarged && west.Shows(spot.latitude, spot.longitude);
    // On a field a station's or place's mark says its own figure by its
    // name ("De Bilt: 7"), as a disc says it within.
    const QString label = field ? MarkText(kind, spot) : LabelText(kind, spot);
    countryLabels.push_back(inWest ? QString() : label);
    if (inWest) {
      westSpots.push_back(spot);
      westLabels.push_back(label);
    }
  }
  const auto draw = field ? [](QPainter& on, MapKind, const MapView& view, const std::vector<MapSpot>& these,
                               const std::vector<QString>& labels) { DrawMarks(on, view, these, labels); }
                          : DrawSpots;
  draw(painter, kind, country, ownSpots, countryLabels);
  if (enlarged) draw(painter, kind, west, westSpots, westLabels);
  DrawBest(painter, QPointF(country.corner.x(), country.corner.y() + MapsBox(enlarged).height() + 6), kind, spots,
           MapsBox(enlarged).width());
}

// A disc of the legend.
MapSpot Sample(std::optional<double> value, bool outOfRange = false, bool complete = true) {
  MapSpot spot;
  spot.value = value;
  spot.outOfRange = outOfRange;
  spot.complete = complete;
  return spot;
}

// Draws the legend, or with no painter only measures it; returns its width.
double DrawLegend(QPainter* painter, const MapData& data) {
  int y = kMargin + kHeadingHeight;
  double widest = 0;
  const auto disc = [&](double x, const MapSpot& spot) {
    if (painter != nullptr) DrawDisc(*painter, QPointF(x, y + 9), data.kind, spot);
  };
  const auto say = [&](double x, const QString& text) {
    if (painter != nullptr) {
      painter->setPen(Qt::black);
      painter->setFont(PictureFont(12));
      painter->drawText(QPointF(x, y + 13), text);
    }
    widest = std::max(widest, x + QFontMetrics(PictureFont(12)).horizontalAdvance(text) - kMargin);
    return x + QFontMetrics(PictureFont(12)).horizontalAdvance(text);
  };
  const QString moved =
      QStringLiteral(" Staat een schijf opzij, dan wijst een lijntje de plek aan.") +
      (ShowsWest(data) ? QStringLiteral(" Het westen staat rechts vergroot, met de namen.") : QString());
  const double cellKm = FieldKm(data);
  // The weekend's odds: the members of its days together.
  const bool window = !data.variants.empty() && !data.variants.front().panels.empty() &&
                      data.variants.front().panels.front().key.contains(u'/');
  const QString chance = window ? QStringLiteral("de kans op een 7 of hoger (in % van de leden van alle dagen samen)")
                                : QStringLiteral("de kans op een 7 of hoger (in % van de leden) die dag");
  QString first;
  if (cellKm > 0) {
    first = QStringLiteral("Elk vak van het raster (%1 km) is een plek: de kleur is ").arg(cellKm) +
            (data.kind == MapKind::kChances ? chance + u'.'
             : data.kind == MapKind::kMean  ? QStringLiteral("de gemiddelde dagwaarde.")
                                            : QStringLiteral("de dagwaarde van die dag.")) +
            QStringLiteral(" Stations en plaatsen staan er als stip op.");
  } else if (data.kind == MapKind::kChances) {
    first = QStringLiteral("Elke schijf is een station of plaats: ") + chance + u'.' + moved;
  } else if (data.kind == MapKind::kDays) {
    first = QStringLiteral("Elke schijf is een station of plaats: de kleur en het getal zijn de dagwaarde "
                           "van die dag.") + moved;
  } else {
    first = QStringLiteral("Elke schijf is een station: de kleur en het getal zijn de gemiddelde dagwaarde.") +
            moved;
  }
  if (cellKm > 0 && ShowsWest(data)) first += QStringLiteral(" Het westen staat rechts vergroot, met de namen.");
  say(kMargin, first);
  y += kLegendLine;
  double x = kMargin + kDiscRadius;
  if (data.kind == MapKind::kChances) {
    // A disc in each band's colour without a figure: a figure beside its
    // band ("10 0 t/m 19 %") would read as one more number.
    for (const int percent : {10, 30, 50, 70, 90}) {
      if (painter != nullptr) {
        painter->setPen(QPen(QColor(0x30, 0x30, 0x30), 0.8));
        painter->setBrush(ChanceColour(percent));
        painter->drawEllipse(QPointF(x, y + 9), kDiscRadius, kDiscRadius);
      }
      x = say(x + kDiscRadius + 4, percent == 90 ? QStringLiteral("80 t/m 100 %")
                                                 : QStringLiteral("%1 t/m %2 %").arg(percent - 10).arg(percent + 9)) +
          18 + kDiscRadius;
    }
  } else {
    // The scale is the grades', also for means (a mean's colour is its
    // grade rounded).
    for (int grade = 1; grade <= 10; ++grade) {
      if (painter != nullptr) DrawDisc(*painter, QPointF(x, y + 9), MapKind::kDays, Sample(grade));
      x += 2 * kDiscRadius + 6;
    }
    x += 10;
    if (data.kind == MapKind::kDays) {
      disc(x, Sample(std::nullopt, true));
      x = say(x + kDiscRadius + 4, QStringLiteral("een waarde in de gegevens die niet kan")) + 18 +
          kDiscRadius;
    }
  }
  disc(x, Sample(std::nullopt));
  say(x + kDiscRadius + 4, data.kind == MapKind::kChances
                               ? QStringLiteral("geen kansen (geen lid gaf een dagwaarde)")
                               : QStringLiteral("geen dagwaarde (waarden ontbreken)"));
  if (data.kind == MapKind::kMean || data.kind == MapKind::kPeriods) {
    y += kLegendLine;
    x = kMargin + kDiscRadius;
    disc(x, Sample(6.4, false, false));
    x = say(x + kDiscRadius + 4,
            QStringLiteral("onvolledig: minder dan 90 % van de dagen heeft een dagwaarde; telt niet "
                           "mee voor Het mooist"));
    const bool noted = std::any_of(data.variants.begin(), data.variants.end(), [](const auto& variant) {
      return std::any_of(variant.panels.begin(), variant.panels.end(), [](const MapPanel& panel) {
        return std::any_of(panel.spots.begin(), panel.spots.end(),
                           [](const MapSpot& spot) { return !spot.note.isEmpty(); });
      });
    });
    if (data.kind == MapKind::kMean) {
      say(x + 18, noted ? QStringLiteral("za 6 · zo 8: de dagwaarde van elke dag")
                        : QStringLiteral("92 dagen: zoveel dagen hadden een dagwaarde"));
    }
  }
  if (cellKm > 0) return widest;
  y += kLegendLine;
  x = kMargin + kDiscRadius;
  MapSpot sea = Sample(data.kind == MapKind::kChances ? 50 : 7);
  sea.atSea = true;
  disc(x, sea);
  x = say(x + kDiscRadius + 6, QStringLiteral("op zee of open water (meer dan 2 km van land): telt niet mee voor ") +
                                   BestHeading(data.kind));
  if (data.kind == MapKind::kChances) {
    // The marks of a chance above or below its month's normal.
    for (const int against : {1, -1}) {
      x += 18;
      if (painter != nullptr) {
        const QPointF tip(x, y + (against > 0 ? 4 : 14));
        const double rise = against > 0 ? 8 : -8;
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x20, 0x20, 0x20));
        painter->drawPolygon(QPolygonF{tip, tip + QPointF(-5, rise), tip + QPointF(5, rise)});
      }
      x = say(x + 8, against > 0 ? QStringLiteral("hoger dan normaal voor de maand (1991 t/m 2020)")
                                 : QStringLiteral("lager dan normaal"));
    }
  }
  return widest;
}

}  // namespace

QString MapDataPath() { return QString::fromStdString(geo::CountryPath()); }

MapOutline ReadMapOutline(const QString& path) { return InPolygons(geo::ReadCountry(path.toStdString())); }

QPointF Project(double latitude, double longitude) {
  const geo::Km at = geo::Project(latitude, longitude);
  return {at.x, at.y};
}

bool AtSea(double latitude, double longitude) { return geo::AtSea(geo::InstalledCountry(), latitude, longitude); }

int AgainstNormal(const MapSpot& spot) {
  if (!spot.value || !spot.normal || spot.outOfRange) return 0;
  // Both are written with one decimal.
  if (*spot.value > *spot.normal + 0.05) return 1;
  if (*spot.value < *spot.normal - 0.05) return -1;
  return 0;
}

QString FigureText(MapKind kind, const MapSpot& spot) {
  if (spot.outOfRange) return QStringLiteral("?");
  if (!spot.value) return {};
  switch (kind) {
    case MapKind::kDays: return QString::number(static_cast<int>(std::lround(*spot.value)));
    case MapKind::kChances: return QString::number(static_cast<int>(std::floor(*spot.value + 0.5)));
    case MapKind::kMean:
    case MapKind::kPeriods: return MeanText(*spot.value);
  }
  return {};
}

std::vector<BestLine> BestPlaces(const MapKind kind, const std::vector<MapSpot>& spots) {
  // On a field the grid's places are ranked, each area by the name of what
  // it lies nearest, once, at its best.
  const bool field = IsField(spots);
  std::vector<const MapSpot*> ranked;
  for (const MapSpot& spot : spots) {
    if (spot.value && spot.complete && !spot.outOfRange && !spot.atSea && (spot.cellKm > 0) == field) {
      ranked.push_back(&spot);
    }
  }
  // By the figure shown, so that places showing the same figure tie.
  std::stable_sort(ranked.begin(), ranked.end(), [&](const MapSpot* a, const MapSpot* b) {
    const double shownA = FigureText(kind, *a).replace(u',', u'.').toDouble();
    const double shownB = FigureText(kind, *b).replace(u',', u'.').toDouble();
    if (shownA != shownB) return shownA > shownB;
    return a->inhabitants != b->inhabitants ? a->inhabitants > b->inhabitants : a->name < b->name;
  });
  std::vector<BestLine> lines;
  int named = 0;
  QSet<QString> areas;
  for (const MapSpot* spot : ranked) {
    if (field && !Insert(areas, spot->name)) continue;
    const QString figure = FigureText(kind, *spot);
    if (lines.empty() || lines.back().figure != figure) {
      if (named >= kBestCount) break;
      lines.push_back({figure, {}, 0});
    }
    if (named < kBestCount) {
      lines.back().names.push_back(spot->near.isEmpty() ? spot->name
                                                        : spot->name + QStringLiteral(" (bij ") + spot->near + u')');
      ++named;
    } else {
      ++lines.back().more;
    }
  }
  return lines;
}

QSizeF MapView::Box() const {
  return {km.width() * scale + 2 * kMapPadding, km.height() * scale + 2 * kMapPadding};
}

QPointF MapView::ToMap(QPointF at) const {
  return {corner.x() + kMapPadding + (at.x() - km.left()) * scale,
          corner.y() + kMapPadding + (km.bottom() - at.y()) * scale};
}

bool IsField(const std::vector<MapSpot>& spots) {
  return std::any_of(spots.begin(), spots.end(), [](const MapSpot& spot) { return spot.cellKm > 0; });
}

bool MapView::Shows(double latitude, double longitude) const {
  return km.contains(Project(latitude, longitude));
}

MapView CountryView(QPointF corner) {
  const QRectF& bounds = CountryOutline().bounds;
  return {bounds, kMapWidth / bounds.width(), corner};
}

MapView WestView(QPointF corner) {
  const QRectF km = WestKm();
  const double height = CountryView({}).Box().height() - 2 * kMapPadding;
  return {km, height / km.height(), corner};
}

double NameToDisc(QRectF name, QPointF disc) {
  const double dx = std::max({name.left() - disc.x(), 0.0, disc.x() - name.right()});
  const double dy = std::max({name.top() - disc.y(), 0.0, disc.y() - name.bottom()});
  return std::max(0.0, std::hypot(dx, dy) - kDiscRadius);
}

namespace {

// A name nearer its own disc than this to any other: so that no reader
// takes it for another's.
constexpr double kOwnMargin = 4;
// A name this close to another disc reads as standing between two: a box
// as free but farther from other discs goes first.
constexpr double kCrowded = 12;

// Boxes of `size` round the disc at `c`: right, left, below, above and the
// four diagonals, each farther out by step, sixteen directions in all.
std::vector<QRectF> NameBoxes(QPointF c, QSizeF size) {
  std::vector<QRectF> boxes;
  const double r = kDiscRadius;
  for (const double step : {0.0, 6.0, 12.0, 20.0, 30.0, 42.0, 56.0}) {
    const double w = size.width();
    const double h = size.height();
    for (const QPointF topLeft : {QPointF(c.x() + r + 3 + step, c.y() - h / 2),
                                  QPointF(c.x() - r - 3 - step - w, c.y() - h / 2),
                                  QPointF(c.x() - w / 2, c.y() + r + 1 + step),
                                  QPointF(c.x() - w / 2, c.y() - r - 1 - step - h),
                                  QPointF(c.x() + r * 0.85 + step, c.y() + r * 0.85 + step),
                                  QPointF(c.x() + r * 0.85 + step, c.y() - r * 0.85 - step - h),
                                  QPointF(c.x() - r * 0.85 - step - w, c.y() + r * 0.85 + step),
                                  QPointF(c.x() - r * 0.85 - step - w, c.y() - r * 0.85 - step - h),
                                  QPointF(c.x() + r + 3 + step, c.y() - h),
                                  QPointF(c.x() + r + 3 + step, c.y()),
                                  QPointF(c.x() - r - 3 - step - w, c.y() - h),
                                  QPointF(c.x() - r - 3 - step - w, c.y()),
                                  QPointF(c.x() - w + r, c.y() + r + 1 + step),
                                  QPointF(c.x() - r, c.y() + r + 1 + step),
                                  QPointF(c.x() - w + r, c.y() - r - 1 - step - h),
                                  QPointF(c.x() - r, c.y() - r - 1 - step - h)}) {
      boxes.emplace_back(topLeft, size);
    }
  }
  return boxes;
}

}  // namespace

std::vector<SpotPlace> PlaceSpots(const std::vector<MapSpot>& spots, const MapView& view,
                                  const std::vector<QString>& labels) {
  std::vector<SpotPlace> places;
  for (const MapSpot& spot : spots) {
    const QPointF at = view.ToMap(Project(spot.latitude, spot.longitude));
    places.push_back({at, at, {}});
  }
  const QRectF frame(view.corner, view.Box());
  // Discs pushed apart until none covers another.
  const double apart = 2 * kDiscRadius + 1.5;
  const QRectF inside = frame.adjusted(kDiscRadius, kDiscRadius, -kDiscRadius, -kDiscRadius);
  for (int round = 0; round < 200; ++round) {
    bool moved = false;
    for (std::size_t i = 0; i < places.size(); ++i) {
      for (std::size_t j = i + 1; j < places.size(); ++j) {
        QPointF between = places[j].disc - places[i].disc;
        double distance = std::hypot(between.x(), between.y());
        if (distance >= apart) continue;
        if (distance < 1e-6) {  // the same spot: apart by their order
          const double angle = static_cast<double>(j) * 2.39996;
          between = {std::cos(angle), std::sin(angle)};
          distance = 1;
        }
        const QPointF push = between / distance * ((apart - distance) / 2 + 0.01);
        places[i].disc -= push;
        places[j].disc += push;
        moved = true;
      }
    }
    for (SpotPlace& place : places) {
      place.disc = {std::clamp(place.disc.x(), inside.left(), inside.right()),
                    std::clamp(place.disc.y(), inside.top(), inside.bottom())};
    }
    if (!moved) break;
  }
  // Names beside their discs: the nearest box round the disc that is
  // nearer its own disc than any other, within the map, covers no disc and
  // no name set before, and keeps clear of other discs; else of those
  // nearer their own disc the one that covers least, clear before crowded.
  const QFontMetricsF metrics(PictureFont(kNamePixels));
  std::vector<QRectF> taken;
  // The most crowded first: they have the fewest free spots.
  std::vector<std::size_t> order;
  std::vector<int> neighbours(places.size(), 0);
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (i >= labels.size() || labels[i].isEmpty()) continue;
    order.push_back(i);
    for (const SpotPlace& other : places) {
      if (QLineF(places[i].disc, other.disc).length() < 60) ++neighbours[i];
    }
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return neighbours[a] > neighbours[b]; });
  for (const std::size_t i : order) {
    const QSizeF size(metrics.horizontalAdvance(labels[i]) + 2, metrics.height());
    // Of a box: not nearest its own disc, what it covers, crowded; the
    // least wins, the first of equals.
    std::tuple<bool, double, bool> least{true, std::numeric_limits<double>::max(), true};
    QRectF best;
    for (QRectF box : NameBoxes(places[i].disc, size)) {
      if (!frame.contains(box)) {  // moved within the map, whatever it covers there
        box.moveLeft(std::clamp(box.left(), frame.left(), std::max(frame.left(), frame.right() - box.width())));
        box.moveTop(std::clamp(box.top(), frame.top(), std::max(frame.top(), frame.bottom() - box.height())));
      }
      const double own = NameToDisc(box, places[i].disc);
      double covered = 0;
      bool nearest = true;
      bool crowded = false;
      for (std::size_t j = 0; j < places.size(); ++j) {
        if (j == i) continue;
        const double other = NameToDisc(box, places[j].disc);
        if (other < own + kOwnMargin) nearest = false;
        if (other < kCrowded) crowded = true;
        const QRectF disc(places[j].disc - QPointF(kDiscRadius, kDiscRadius), QSizeF(2, 2) * kDiscRadius);
        const QRectF overlap = box.intersected(disc);
        covered += overlap.width() * overlap.height();
      }
      const QRectF mine(places[i].disc - QPointF(kDiscRadius, kDiscRadius), QSizeF(2, 2) * kDiscRadius);
      const QRectF onMine = box.intersected(mine);
      covered += onMine.width() * onMine.height();
      for (const QRectF& name : taken) {
        const QRectF overlap = box.intersected(name);
        covered += overlap.width() * overlap.height();
      }
      const std::tuple<bool, double, bool> score{!nearest, covered, crowded};
      if (score < least) {
        least = score;
        best = box;
      }
      if (nearest && covered == 0 && !crowded) break;
    }
    places[i].label = best;
    taken.push_back(best);
  }
  return places;
}

QSize MapSize(const MapData& data) {
  const int columns = Columns(data);
  int height = BlocksTop(data);
  for (const VariantMaps& maps : data.variants) height += kVariantCaption + Rows(maps, columns) * PanelHeight();
  const int width = std::max({columns * PanelWidth(ShowsWest(data)), HeadingWidth(MapTitle(data), MapSource(data)) + 10,
                              QFontMetrics(PictureFont(12)).horizontalAdvance(CountrySource()) + kPanelGap,
                              static_cast<int>(std::ceil(DrawLegend(nullptr, data))) + kPanelGap});
  return {width + 2 * kMargin - kPanelGap, height + kCountrySourceLine + kMargin - kPanelGap};
}

void DrawMaps(QPainter& painter, const MapData& data) {
  painter.fillRect(QRect(QPoint(), MapSize(data)), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawHeading(painter, kMargin, kMargin, MapTitle(data), MapSource(data));
  DrawLegend(&painter, data);
  const bool enlarged = ShowsWest(data);
  const int columns = Columns(data);
  int top = BlocksTop(data);
  for (const VariantMaps& maps : data.variants) {
    painter.setPen(Qt::black);
    painter.setFont(PictureFont(17, true));
    painter.drawText(kMargin, top + 20, Heading(maps.variant));
    top += kVariantCaption;
    for (std::size_t p = 0; p < maps.panels.size(); ++p) {
      const int column = static_cast<int>(p % static_cast<std::size_t>(columns));
      const int row = static_cast<int>(p / static_cast<std::size_t>(columns));
      DrawPanel(painter, QPointF(kMargin + column * PanelWidth(enlarged), top + row * PanelHeight()), data.kind,
                maps.panels[p], enlarged);
    }
    top += Rows(maps, columns) * PanelHeight();
  }
  painter.setPen(QColor(0x40, 0x40, 0x40));
  painter.setFont(PictureFont(12));
  painter.drawText(QPointF(kMargin, top - kPanelGap + 16), CountrySource());
}

QString SaveMaps(const MapData& data, const QString& path) {
  if (!CountryOutline().problem.isEmpty()) return CountryOutline().problem;
  return SavePicture(path, MapSize(data), MapTitle(data), MapSource(data) + u'\n' + CountrySource(),
                     [&](QPainter& painter) { DrawMaps(painter, data); });
}

}  // namespace pictures
