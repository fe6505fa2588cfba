// The maps of the Netherlands (--kaart): per variant a row of small maps,
// one per day, period or window, each place a disc at its spot in the
// colour of its grade (or of its chance of 7 or higher) with the figure
// written in it and its name beside it, and beside each map the five best
// places. Discs that would cover each other are moved apart and tied to
// their spot by a thin line; names are set where they cover nothing.
#pragma once

#include <QDate>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

#include "country.h"
#include "variant.h"

class QPainter;

namespace pictures {

// What the maps show: a grade per day, a mean over a window or period, or
// the chance of 7 or higher.
enum class MapKind { kDays, kMean, kPeriods, kChances };

struct MapSpot {
  int station = 0;
  QString name;
  double latitude = 0;
  double longitude = 0;
  std::optional<double> value;  // the grade, mean or chance in %; none: no grade
  bool outOfRange = false;      // a grade of "?": a value outside its range
  bool complete = true;         // a mean of at least 90 % of the days
  int graded = -1;              // a window's mean: the days with a grade
  bool atSea = false;           // farther than kCoastReach from land (AtSea)
  std::optional<double> normal;  // the odds' maps: the month's normal chance in %
  // A place of the grid: its cell's size in km (0: a station or place of
  // its own); its name is the station or place it lies nearest.
  double cellKm = 0;
  QString note{};  // said after the name: a weekend's mean gives its days, "za 6 · zo 8"
  int inhabitants = 0;  // of the town a grid's place is named after: the larger first among ties
  QString near{};       // a station whose name is no town's: the town it lies near, said among the best
};

// On the odds' maps: 1 where the chance is above its month's normal, -1
// below it, 0 the same or without a normal.
[[nodiscard]] int AgainstNormal(const MapSpot& spot);

// The country of the maps: the Netherlands and its neighbours to the
// map's edge, from DCW-GMT (made by scripts/make_country_map.sh), kept in a
// file of its own beside the program, so that it can be replaced.
struct MapOutline {
  QString dataset;                     // "DCW-GMT 2.1.1"
  std::vector<QPolygonF> netherlands;  // in km, see Project
  std::vector<QPolygonF> neighbours;
  QRectF bounds;                       // of the Netherlands, in km
  QString problem;                     // why there is none; empty when read
};

// Where the map data lies: <prefix>/share/dagwaarde/nederland.txt beside an
// installed program, share/dagwaarde/ in the build tree.
[[nodiscard]] QString MapDataPath();

// The outline in `path`: "# ..." lines (one naming the data set), a
// "> NL" (or another country, or "> NL Afsluitdijk": a dam of the country)
// line before each polygon, then "longitude latitude" per line. A file that is missing or damaged gives a problem
// that says so.
[[nodiscard]] MapOutline ReadMapOutline(const QString& path);

// How far from the land of the map's outline a place may lie and still be
// on land (a pier, a dyke, a beach).
using geo::kCoastReach;

// Whether a place lies at sea or on open water: outside the land of the
// map's outline and farther than kCoastReach from it. Such places are drawn
// but not ranked: "where is it nicest" sends nobody to a platform.
[[nodiscard]] bool AtSea(double latitude, double longitude);

struct MapPanel {
  QString key;  // "2026-12-18", "2024-zomer" or "2024-06-01/2024-08-31"
  std::vector<MapSpot> spots;
};

struct VariantMaps {
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  std::vector<MapPanel> panels;
};

struct MapData {
  MapKind kind = MapKind::kDays;
  std::vector<VariantMaps> variants;  // in the order drawn
  QString source;                     // the source line; empty: KNMI's hourly records
};

// The map's projection: stereographic around Amersfoort, as the Dutch
// national grid is, so that the country keeps its shape. Kilometres east
// and north of Amersfoort.
[[nodiscard]] QPointF Project(double latitude, double longitude);

// The places ranked for "Het mooist": per line the shown figure and the
// names that share it, best first, until five places are named; a line
// whose tie goes on past the fifth says how many more share it. Places at
// sea, incomplete means and "?" are not ranked. On a field (IsField) only
// the grid's places are, each area once by its name ("rond Vlissingen").
struct BestLine {
  QString figure;
  QStringList names;
  int more = 0;  // places of this figure not named
};
[[nodiscard]] std::vector<BestLine> BestPlaces(const MapKind kind, const std::vector<MapSpot>& spots);

// Whether a map is a field: it holds places of the grid, each coloured
// over its whole cell, with the stations and places of their own as small
// marks on top.
[[nodiscard]] bool IsField(const std::vector<MapSpot>& spots);

// The figure written in a disc: "7", "?", "6,4" or "44".
[[nodiscard]] QString FigureText(MapKind kind, const MapSpot& spot);

// What a map shows and how large: the whole country, or the crowded west
// and south-west (from the IJmond to Zeeland) enlarged beside it, where
// the stations stand too close for their names at the country's scale.
struct MapView {
  QRectF km;         // what it shows, in km (Project)
  double scale = 1;  // pixels per km
  QPointF corner;    // its upper left on the picture

  [[nodiscard]] QSizeF Box() const;             // with sea round what it shows
  [[nodiscard]] QPointF ToMap(QPointF km) const;
  [[nodiscard]] bool Shows(double latitude, double longitude) const;  // within km
};
[[nodiscard]] MapView CountryView(QPointF corner);
[[nodiscard]] MapView WestView(QPointF corner);

// Where each disc and name of `spots` goes on the map of `view`: discs
// that would overlap pushed apart, each name beside its own disc, nearer to
// it than to any other, where it covers no other disc or name. A spot whose
// label is empty gets a disc and no name.
struct SpotPlace {
  QPointF spot;   // the place itself
  QPointF disc;   // the disc's centre
  QRectF label;   // the name's box; empty: no name
};
[[nodiscard]] std::vector<SpotPlace> PlaceSpots(const std::vector<MapSpot>& spots, const MapView& view,
                                                const std::vector<QString>& labels);

// How far a name's box is from a disc: from the box to the disc's edge, 0
// where they touch or overlap.
[[nodiscard]] double NameToDisc(QRectF name, QPointF disc);

inline constexpr double kDiscRadius = 10;

[[nodiscard]] QSize MapSize(const MapData& data);
void DrawMaps(QPainter& painter, const MapData& data);

// Writes the maps in place, PNG or SVG by the name's extension. Returns an
// error text, empty on success.
[[nodiscard]] QString SaveMaps(const MapData& data, const QString& path);

}  // namespace pictures
