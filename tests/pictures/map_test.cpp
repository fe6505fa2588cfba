// The maps: the projection against distances on the earth, the best five
// and their ties, discs of crowded stations apart and near their places,
// names beside them, a field that stops at the coast, the maps below
// their legend, and the files.
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>
#include <tuple>

#include "clipping.h"
#include "map_picture.h"

using pictures::BestLine;
using pictures::MapKind;
using pictures::MapSpot;

namespace {

MapSpot Spot(const char* name, std::optional<double> value, bool complete = true) {
  MapSpot spot;
  spot.name = QString::fromUtf8(name);
  spot.value = value;
  spot.complete = complete;
  return spot;
}

MapSpot AtSeaSpot(const char* name, double value) {
  MapSpot spot = Spot(name, value);
  spot.atSea = true;
  return spot;
}

// KNMI's stations of the crowded west and a few far apart.
struct Station {
  int number;
  const char* name;
  double latitude;
  double longitude;
};
constexpr Station kStations[] = {
    {209, "IJmond", 52.465, 4.518},        {210, "Valkenburg Zh", 52.171, 4.430},
    {215, "Voorschoten", 52.141, 4.437},   {225, "IJmuiden", 52.463, 4.555},
    {235, "De Kooy", 52.928, 4.781},       {240, "Schiphol", 52.318, 4.790},
    {257, "Wijk aan Zee", 52.506, 4.603},  {260, "De Bilt", 52.100, 5.180},
    {265, "Soesterberg", 52.130, 5.274},   {330, "Hoek van Holland", 51.991, 4.122},
    {343, "Rotterdam Geulhaven", 51.893, 4.313}, {344, "Rotterdam", 51.962, 4.447},
    {348, "Cabauw Mast", 51.970, 4.926},   {380, "Maastricht", 50.906, 5.762},
    {285, "Huibertgat", 53.575, 6.399},    {286, "Nieuw Beerta", 53.196, 7.150},
    {310, "Vlissingen", 51.442, 3.596},    {312, "Oosterschelde", 51.768, 3.622},
    {313, "Vlakte van De Raan", 51.505, 3.242}, {316, "Schaar", 51.657, 3.694},
    {324, "Stavenisse", 51.596, 4.006},    {321, "Europlatform", 51.998, 3.275},
};

// The SVG that `data` draws; empty when it cannot be drawn.
QString MapSvg(const pictures::MapData& data) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("kaart.svg"));
  if (!pictures::SaveMaps(data, path).isEmpty()) return QString();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// The texts of an SVG, each with its baseline.
std::vector<std::pair<QString, double>> SvgTexts(const QString& svg) {
  std::vector<std::pair<QString, double>> texts;
  QXmlStreamReader xml(svg);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"text") {
      const double y = xml.attributes().value(QStringLiteral("y")).toDouble();
      texts.emplace_back(xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed(), y);
    }
  }
  return texts;
}

double Kilometres(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kDegree = 3.14159265358979323846 / 180;
  const double a = std::pow(std::sin((lat2 - lat1) * kDegree / 2), 2) +
                   std::cos(lat1 * kDegree) * std::cos(lat2 * kDegree) *
                       std::pow(std::sin((lon2 - lon1) * kDegree / 2), 2);
  return 2 * 6371 * std::asin(std::sqrt(a));
}

}  // namespace

class MapTest : public QObject {
  Q_OBJECT

 private slots:
  // A shape-keeping projection: distances on the map are the earth's, in
  // every direction, to a few parts in a thousand across the country.
  void projection_keeps_distances() {
    const QPointF amersfoort = pictures::Project(52.15517, 5.38721);
    QCOMPARE(std::round(amersfoort.x() * 1000), 0.0);
    QCOMPARE(std::round(amersfoort.y() * 1000), 0.0);
    for (const Station& from : kStations) {
      for (const Station& to : kStations) {
        if (from.number >= to.number) continue;
        const QPointF a = pictures::Project(from.latitude, from.longitude);
        const QPointF b = pictures::Project(to.latitude, to.longitude);
        const double onMap = QLineF(a, b).length();
        const double onEarth = Kilometres(from.latitude, from.longitude, to.latitude, to.longitude);
        QVERIFY2(std::abs(onMap - onEarth) <= 0.003 * onEarth + 0.05,
                 qPrintable(QStringLiteral("%1 - %2").arg(from.name, to.name)));
      }
    }
    // North is up: De Kooy lies north of De Bilt, Maastricht east of it.
    QVERIFY(pictures::Project(52.928, 4.781).y() > pictures::Project(52.1, 5.18).y());
    QVERIFY(pictures::Project(50.906, 5.762).x() > pictures::Project(52.1, 5.18).x());
  }

  // The best five by the figure shown, ties named together; past the
  // fifth a tie is said in a count; incomplete means and places without
  // a grade are not ranked.
  void best_five_with_ties() {
    struct Case {
      const char* what;
      MapKind kind;
      std::vector<MapSpot> spots;
      std::vector<BestLine> lines;
    };
    const std::vector<Case> cases{
        {"ranked", MapKind::kDays,
         {Spot("A", 5), Spot("B", 9), Spot("C", 7), Spot("D", 8), Spot("E", 6), Spot("F", 4)},
         {{"9", {"B"}, 0}, {"8", {"D"}, 0}, {"7", {"C"}, 0}, {"6", {"E"}, 0}, {"5", {"A"}, 0}}},
        {"a tie past the fifth", MapKind::kDays,
         {Spot("A", 8), Spot("B", 7), Spot("C", 7), Spot("D", 7), Spot("E", 7), Spot("F", 7),
          Spot("G", 7), Spot("H", 6)},
         {{"8", {"A"}, 0}, {"7", {"B", "C", "D", "E"}, 2}}},
        {"a tie at the fifth, nothing after", MapKind::kDays,
         {Spot("A", 8), Spot("B", 8), Spot("C", 8), Spot("D", 8), Spot("E", 7), Spot("F", 6)},
         {{"8", {"A", "B", "C", "D"}, 0}, {"7", {"E"}, 0}}},
        {"means tie as shown", MapKind::kMean,
         {Spot("A", 6.44), Spot("B", 6.36), Spot("C", 7.0, false), Spot("D", std::nullopt)},
         {{"6,4", {"A", "B"}, 0}}},
        {"chances", MapKind::kChances,
         {Spot("A", 44.4), Spot("B", 100.0), Spot("C", 0.0)},
         {{"100", {"B"}, 0}, {"44", {"A"}, 0}, {"0", {"C"}, 0}}},
        {"none graded", MapKind::kDays, {Spot("A", std::nullopt)}, {}},
        {"at sea not ranked", MapKind::kDays, {AtSeaSpot("A", 9), Spot("B", 7)}, {{"7", {"B"}, 0}}},
    };
    for (const Case& c : cases) {
      const std::vector<BestLine> lines = pictures::BestPlaces(c.kind, c.spots);
      QCOMPARE(lines.size(), c.lines.size());
      for (std::size_t i = 0; i < lines.size(); ++i) {
        QVERIFY2(lines[i].figure == c.lines[i].figure && lines[i].names == c.lines[i].names &&
                     lines[i].more == c.lines[i].more,
                 c.what);
      }
    }
  }

  // The map data is a file of its own: found beside the program, read
  // whole; a file that is missing or damaged says so and gives no outline.
  void the_map_data_is_a_file_that_must_be_whole() {
    const pictures::MapOutline installed = pictures::ReadMapOutline(pictures::MapDataPath());
    QCOMPARE(installed.problem, QString());
    QCOMPARE(installed.dataset, QStringLiteral("DCW-GMT 2.1.1"));
    QVERIFY(!installed.netherlands.empty() && !installed.neighbours.empty());
    QTemporaryDir folder;
    const struct {
      const char* what;
      QByteArray text;  // empty: no file
      const char* said;
    } cases[] = {
        {"missing", {}, "ontbreekt of is niet te lezen"},
        {"empty", "\n", "is beschadigd (geen Nederland of geen bron)"},
        {"no data set", "> NL\n5.0 52.0\n5.1 52.0\n5.1 52.1\n", "is beschadigd (geen Nederland of geen bron)"},
        {"a bad line", "# DCW-GMT 2.1.1\n> NL\n5.0 52.0\n5,1 52,0\n", "is beschadigd (regel 4)"},
        {"a point before any country", "# DCW-GMT 2.1.1\n5.0 52.0\n", "is beschadigd (regel 2)"},
    };
    for (const auto& c : cases) {
      const QString path = folder.filePath(QString::fromLatin1(c.what));
      if (!c.text.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(c.text);
      }
      const pictures::MapOutline read = pictures::ReadMapOutline(path);
      QVERIFY2(read.problem.startsWith(QStringLiteral("de kaart van Nederland (") + path + u')'), c.what);
      QVERIFY2(read.problem.contains(QString::fromUtf8(c.said)), qPrintable(read.problem));
      QVERIFY2(read.problem.endsWith(QStringLiteral("; installeer het programma opnieuw")), c.what);
      QVERIFY(read.netherlands.empty());
    }
  }

  // A chance above or below its month's normal, as written (one decimal);
  // none without a normal, a chance or for "?".
  void chances_against_their_normal() {
    const auto spot = [](std::optional<double> value, std::optional<double> normal) {
      MapSpot made = Spot("A", value);
      made.normal = normal;
      return made;
    };
    QCOMPARE(pictures::AgainstNormal(spot(44.4, 38.9)), 1);
    QCOMPARE(pictures::AgainstNormal(spot(38.8, 38.9)), -1);
    QCOMPARE(pictures::AgainstNormal(spot(38.9, 38.9)), 0);
    QCOMPARE(pictures::AgainstNormal(spot(44.4, std::nullopt)), 0);
    QCOMPARE(pictures::AgainstNormal(spot(std::nullopt, 38.9)), 0);
  }

  // At sea or on land by the map's own outline: platforms and a lightship
  // at sea; stations on the coast, a pier or an island on land.
  void stations_at_sea_by_the_outline() {
    const struct {
      const char* name;
      double latitude;
      double longitude;
      bool atSea;
    } cases[] = {
        {"Europlatform", 51.998, 3.275, true},     {"Lichteiland Goeree", 51.926, 3.670, true},
        {"K13 platform", 53.217, 3.220, true},     {"Vlakte van De Raan", 51.505, 3.242, true},
        {"De Bilt", 52.100, 5.180, false},         {"Vlissingen", 51.442, 3.596, false},
        {"Hoek van Holland", 51.991, 4.122, false}, {"IJmuiden", 52.463, 4.555, false},
        {"Vlieland", 53.241, 4.921, false},        {"Lauwersoog", 53.413, 6.200, false},
        {"Arcen", 51.498, 6.197, false},           {"Aachen, over the border", 50.78, 6.08, false},
        // On the dams, and the water they close off.
        {"Houtribdijk", 52.649, 5.401, false},     {"Tholen", 51.480, 4.193, false},
        {"Afsluitdijk, halfway", 53.011, 5.205, false}, {"Schaar", 51.657, 3.694, false},
        {"IJsselmeer", 52.80, 5.25, true},         {"Markermeer", 52.50, 5.25, true},
    };
    for (const auto& c : cases) QVERIFY2(pictures::AtSea(c.latitude, c.longitude) == c.atSea, c.name);
  }

  // Under each map, a line per figure with every place that shares it, the
  // rest counted; on the odds' map the largest chances in %.
  void best_lines_read_as_ties() {
    const auto texts = [](MapKind kind, const std::vector<MapSpot>& spots) {
      pictures::MapData data;
      data.kind = kind;
      data.variants.push_back({scoring::TScoreVariant::svNMB,
                               {pictures::MapPanel{QStringLiteral("2026-12-18"), spots}}});
      QStringList found;
      for (const auto& [text, y] : SvgTexts(MapSvg(data))) found.append(text);
      return found;
    };
    std::vector<MapSpot> spots;
    for (const char* name : {"Berkhout", "Cabauw Mast", "Cadzand", "Ell", "Gilze-Rijen", "Hupsel"}) {
      spots.push_back(Spot(name, 7));
      spots.back().latitude = 52.1;
      spots.back().longitude = 5.18;
    }
    spots.push_back(Spot("Twenthe", 8));
    spots.back().latitude = 52.27;
    spots.back().longitude = 6.89;
    spots.push_back(Spot("Europlatform", 10));
    spots.back().latitude = 51.998;
    spots.back().longitude = 3.275;
    const QStringList days = texts(MapKind::kDays, spots);
    QVERIFY(days.contains(QStringLiteral("Het mooist")));
    QVERIFY2(days.contains(QStringLiteral("8: Twenthe")), qPrintable(days.join(u'|')));
    QVERIFY2(days.contains(QStringLiteral("7: Berkhout, Cabauw Mast, Cadzand, Ell en 2 andere")),
             qPrintable(days.join(u'|')));
    QVERIFY(!days.contains(QStringLiteral("10: Europlatform")));
    for (MapSpot& spot : spots) spot.value = *spot.value * 10;
    const QStringList odds = texts(MapKind::kChances, spots);
    QVERIFY(odds.contains(QStringLiteral("Grootste kans op 7 of hoger")));
    QVERIFY2(odds.contains(QStringLiteral("80 %: Twenthe")), qPrintable(odds.join(u'|')));
    QVERIFY(odds.contains(QStringLiteral("hoger dan normaal voor de maand (1991 t/m 2020)")));
    QVERIFY(odds.contains(QStringLiteral("lager dan normaal")));
  }

  // Crowded stations, on the country's map (the west's without names) and
  // on the enlarged west: no disc covers another, none is moved far from
  // its place, all stay on the map, two stations at one place both show;
  // every name lies beside its own disc, nearer to it than to any other.
  void crowded_discs_move_apart_and_names_stay_with_their_own() {
    std::vector<MapSpot> spots;
    for (const Station& station : kStations) {
      MapSpot spot = Spot(station.name, 7);
      spot.latitude = station.latitude;
      spot.longitude = station.longitude;
      spots.push_back(spot);
    }
    spots.push_back(spots[7]);  // De Bilt twice: a --plaats at the station
    spots.push_back(spots[16]);  // and Vlissingen
    const pictures::MapView country = pictures::CountryView(QPointF(100, 50));
    const pictures::MapView west = pictures::WestView(QPointF(600, 50));
    std::vector<QString> countryLabels;
    std::vector<MapSpot> westSpots;
    std::vector<QString> westLabels;
    for (const MapSpot& spot : spots) {
      const bool inWest = west.Shows(spot.latitude, spot.longitude);
      countryLabels.push_back(inWest ? QString() : spot.name);
      if (inWest) {
        westSpots.push_back(spot);
        westLabels.push_back(spot.name);
      }
    }
    QCOMPARE(westSpots.size(), std::size_t{17});
    QVERIFY(!west.Shows(52.928, 4.781));  // De Kooy
    for (const auto& [view, shown, labels] :
         {std::tuple{country, spots, countryLabels}, std::tuple{west, westSpots, westLabels}}) {
      const QRectF frame(view.corner, view.Box());
      const std::vector<pictures::SpotPlace> places = pictures::PlaceSpots(shown, view, labels);
      QCOMPARE(places.size(), shown.size());
      for (std::size_t i = 0; i < places.size(); ++i) {
        const QString name = shown[i].name;
        QVERIFY(frame.contains(places[i].disc));
        QVERIFY2(QLineF(places[i].spot, places[i].disc).length() < 4 * pictures::kDiscRadius, qPrintable(name));
        QCOMPARE(places[i].label.isEmpty(), labels[i].isEmpty());
        if (!labels[i].isEmpty()) {
          QVERIFY(frame.contains(places[i].label));
          QVERIFY2(pictures::NameToDisc(places[i].label, places[i].disc) > 0, qPrintable(name));
        }
        for (std::size_t j = 0; j < places.size(); ++j) {
          if (j == i) continue;
          QVERIFY2(QLineF(places[i].disc, places[j].disc).length() >= 2 * pictures::kDiscRadius,
                   qPrintable(name + QStringLiteral(" / ") + shown[j].name));
          if (labels[i].isEmpty()) continue;
          QVERIFY2(pictures::NameToDisc(places[i].label, places[i].disc) <
                       pictures::NameToDisc(places[i].label, places[j].disc),
                   qPrintable(name + QStringLiteral(" nearer ") + shown[j].name));
        }
      }
    }
    // A lone station keeps its place.
    const std::vector<pictures::SpotPlace> places = pictures::PlaceSpots(spots, country, countryLabels);
    QCOMPARE(places[13].disc, places[13].spot);  // Maastricht
  }

  // A name free to stand right of its disc but close to another disc there
  // reads as standing between two: it goes to the left, clear of both.
  void a_name_keeps_clear_of_other_discs() {
    const pictures::MapView country = pictures::CountryView(QPointF(100, 50));
    MapSpot own = Spot("De Bilt", 3);
    own.latitude = 52.10;
    own.longitude = 5.18;
    MapSpot other = Spot("Cabauw", 7);
    other.latitude = 51.96;
    other.longitude = 5.48;
    const std::vector<pictures::SpotPlace> places =
        pictures::PlaceSpots({own, other}, country, {own.name, QString()});
    QVERIFY(places[0].label.right() < places[0].disc.x());
    QCOMPARE(places[0].label.center().y(), places[0].disc.y());
  }

  // The figure in a disc, per kind of map.
  void figures() {
    MapSpot spot = Spot("A", 6.45);
    QCOMPARE(pictures::FigureText(MapKind::kMean, spot), QStringLiteral("6,5"));
    spot.value = 44.5;
    QCOMPARE(pictures::FigureText(MapKind::kChances, spot), QStringLiteral("45"));
    spot.value = 7;
    QCOMPARE(pictures::FigureText(MapKind::kDays, spot), QStringLiteral("7"));
    spot.outOfRange = true;
    QCOMPARE(pictures::FigureText(MapKind::kDays, spot), QStringLiteral("?"));
    QCOMPARE(pictures::FigureText(MapKind::kDays, Spot("B", std::nullopt)), QString());
  }

  // What a map draws, read from its SVG: the country's land and its
  // neighbours; a ring solid round a complete mean and dashed round an
  // incomplete one; the odds' legend in five steps of 20 %.
  void drawn_country_rings_and_odds_legend() {
    const auto means = [](bool secondComplete) {
      pictures::MapData data;
      data.kind = MapKind::kMean;
      pictures::MapPanel panel{QStringLiteral("2024-06-01/2024-08-31"), {}};
      for (const Station& station : {kStations[7], kStations[13]}) {
        MapSpot spot = Spot(station.name, 6.5, station.number == 260 || secondComplete);
        spot.latitude = station.latitude;
        spot.longitude = station.longitude;
        spot.graded = 92;
        panel.spots.push_back(spot);
      }
      data.variants.push_back({scoring::TScoreVariant::svNMB, {panel}});
      return data;
    };
    const QString complete = MapSvg(means(true));
    const QString incomplete = MapSvg(means(false));
    QVERIFY(complete.contains(QStringLiteral("fill=\"#fbfaf5\"")));  // the Netherlands
    QVERIFY(complete.contains(QStringLiteral("fill=\"#ececea\"")));  // Belgium and Germany
    const QString dashed = QStringLiteral("stroke-dasharray");
    QCOMPARE(incomplete.count(dashed) - complete.count(dashed), 1);
    pictures::MapData odds = means(true);
    odds.kind = MapKind::kChances;
    const QString legend = MapSvg(odds);
    for (const char* step : {">0 t/m 19 %<", ">20 t/m 39 %<", ">40 t/m 59 %<", ">60 t/m 79 %<",
                             ">80 t/m 100 %<"}) {
      QVERIFY2(legend.contains(QString::fromUtf8(step)), step);
    }
    // The bands' discs carry no figure beside their band: no "10 0 t/m 19 %".
    const auto texts = SvgTexts(legend);
    const auto band = std::find_if(texts.begin(), texts.end(),
                                   [](const auto& text) { return text.first == u"0 t/m 19 %"; });
    QVERIFY(band != texts.end());
    for (const auto& [text, y] : texts) {
      if (std::abs(y - band->second) < 1) QVERIFY2(text.contains(u'%') || !text.front().isDigit(), qPrintable(text));
    }
    // The legend's marks for above and below the normal, dark as on the
    // discs (the spots here have no normal, so only the legend draws them).
    static const QRegularExpression kMark(
        QStringLiteral("fill=\"#202020\" fill-opacity=\"1\" stroke=\"none\"[^<]*>\\s*<path[^>]* d=\"M[^\"L]*L[^\"L]*L[^\"L]*L"));
    QCOMPARE(legend.count(kMark), 2);
    QCOMPARE(complete.count(kMark), 0);
  }

  // What lies outside a map's frame is cut off before it is drawn (an SVG
  // keeps no clip): the fill keeps the part inside, the outline only the
  // polygon's own edges inside, never the frame's.
  void shapes_are_cut_at_their_frame_data() {
    QTest::addColumn<QPolygonF>("shape");
    QTest::addColumn<QPolygonF>("inside");
    QTest::addColumn<QList<QPolygonF>>("outline");
    QTest::newRow("wholly inside: itself, one closed line")
        << QPolygonF{{2, 2}, {4, 2}, {4, 4}, {2, 2}} << QPolygonF{{2, 2}, {4, 2}, {4, 4}}
        << QList<QPolygonF>{QPolygonF{{2, 2}, {4, 2}, {4, 4}, {2, 2}}};
    QTest::newRow("across the right edge: the frame's edge filled, not outlined")
        << QPolygonF{{8, 2}, {12, 2}, {12, 4}, {8, 4}} << QPolygonF{{8, 2}, {10, 2}, {10, 4}, {8, 4}}
        << QList<QPolygonF>{QPolygonF{{10, 4}, {8, 4}, {8, 2}, {10, 2}}};
    QTest::newRow("over a corner")
        << QPolygonF{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}} << QPolygonF{{0, 0}, {2, 0}, {2, 2}, {0, 2}}
        << QList<QPolygonF>{QPolygonF{{2, 0}, {2, 2}, {0, 2}}};
    QTest::newRow("through the frame: two lines")
        << QPolygonF{{-5, 4}, {15, 4}, {15, 6}, {-5, 6}} << QPolygonF{{0, 4}, {10, 4}, {10, 6}, {0, 6}}
        << QList<QPolygonF>{QPolygonF{{0, 4}, {10, 4}}, QPolygonF{{10, 6}, {0, 6}}};
    QTest::newRow("wholly outside: nothing") << QPolygonF{{20, 20}, {30, 20}, {30, 30}} << QPolygonF{}
                                             << QList<QPolygonF>{};
    QTest::newRow("round the frame: the frame filled, no outline")
        << QPolygonF{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}} << QPolygonF{{0, 0}, {10, 0}, {10, 10}, {0, 10}}
        << QList<QPolygonF>{};
  }
  void shapes_are_cut_at_their_frame() {
    QFETCH(QPolygonF, shape);
    QFETCH(QPolygonF, inside);
    QFETCH(QList<QPolygonF>, outline);
    const QRectF frame(0, 0, 10, 10);
    const QPolygonF cut = pictures::ClipToBox(shape, frame);
    // The same ring, whichever point it begins at.
    QCOMPARE(cut.size(), inside.size());
    QVERIFY2(inside.isEmpty() || cut.contains(inside.front()), "begins where expected");
    for (const QPointF& point : inside) QVERIFY(cut.contains(point));
    const std::vector<QPolygonF> lines = pictures::OutlineInBox(shape, frame);
    QCOMPARE(QList<QPolygonF>(lines.begin(), lines.end()), outline);
  }

  // A field stops at the coast: over its cells the sea and the IJsselmeer
  // are painted again, and the coast is drawn on top.
  void a_field_stops_at_the_coast() {
    pictures::MapData data;
    data.kind = MapKind::kDays;
    pictures::MapPanel panel{QStringLiteral("2026-06-12"), {}};
    for (const Station& station : {kStations[7], kStations[9], kStations[13], kStations[16]}) {
      MapSpot spot = Spot(station.name, 7);
      spot.latitude = station.latitude;
      spot.longitude = station.longitude;
      spot.cellKm = 10;
      panel.spots.push_back(spot);
    }
    data.variants.push_back({scoring::TScoreVariant::svNMB, {panel}});
    const QString drawn = MapSvg(data);
    QVERIFY(!drawn.isEmpty());
    // Each cell a square in the colour of its 7.
    static const QRegularExpression kCell(QStringLiteral("<g fill=\"#35b779\"[^<]*>\\s*<rect"));
    QCOMPARE(drawn.count(kCell), 4);
    const qsizetype lastCell = drawn.lastIndexOf(kCell);
    const qsizetype sea = drawn.indexOf(QStringLiteral("<g fill=\"#d6e6f2\""), lastCell);
    const qsizetype water = drawn.indexOf(QStringLiteral("fill-rule=\"evenodd\""), sea);
    const qsizetype coast = drawn.indexOf(QStringLiteral("<g fill=\"none\" stroke=\"#808080\""), lastCell);
    QVERIFY2(sea > lastCell && water > sea && drawn.indexOf(QStringLiteral("</g>"), sea) > water,
             "the sea over the cells");
    QVERIFY2(coast > water, "the coast over the sea");
  }

  // Below the legend, whose lines differ per kind of map, the first map's
  // heading stands as far as on any other kind: no legend line under it,
  // no gap of a missing one.
  void the_maps_begin_just_below_their_legend() {
    const auto gap = [](MapKind kind, double cellKm) {
      pictures::MapData data;
      data.kind = kind;
      MapSpot spot = Spot("De Bilt", kind == MapKind::kChances ? 44.4 : 7);
      spot.latitude = 52.1;
      spot.longitude = 5.18;
      spot.cellKm = cellKm;
      spot.graded = kind == MapKind::kMean ? 92 : -1;
      const char* key = kind == MapKind::kMean      ? "2024-06-01/2024-08-31"
                        : kind == MapKind::kPeriods ? "2024"
                                                    : "2024-06-01";
      data.variants.push_back(
          {scoring::TScoreVariant::svNMB, {pictures::MapPanel{QString::fromLatin1(key), {spot}}}});
      const auto texts = SvgTexts(MapSvg(data));
      const auto heading = std::find_if(texts.begin(), texts.end(), [](const auto& text) {
        return text.first == u"NMB-versie";
      });
      if (heading == texts.end()) return -1.0;
      double legend = 0;
      for (auto text = texts.begin(); text != heading; ++text) legend = std::max(legend, text->second);
      return heading->second - legend;
    };
    const double days = gap(MapKind::kDays, 0);
    QVERIFY(days > 20);
    const struct {
      const char* what;
      MapKind kind;
      double cellKm;
    } cases[] = {{"mean", MapKind::kMean, 0}, {"periods", MapKind::kPeriods, 0}, {"odds", MapKind::kChances, 0},
                 {"field", MapKind::kDays, 10}, {"odds' field", MapKind::kChances, 10}};
    for (const auto& c : cases) QVERIFY2(std::abs(gap(c.kind, c.cellKm) - days) < 0.5, c.what);
  }

  // The maps as PNG and SVG, each map's caption and the map's source in
  // the SVG; more variants make the picture taller, not wider.
  void files() {
    pictures::MapData data;
    data.kind = MapKind::kDays;
    for (const scoring::TScoreVariant variant :
         {scoring::TScoreVariant::svNMB, scoring::TScoreVariant::svZon}) {
      pictures::VariantMaps maps{variant, {}};
      for (const char* day : {"2026-12-18", "2026-12-19", "2026-12-20"}) {
        pictures::MapPanel panel{QString::fromLatin1(day), {}};
        for (const Station& station : kStations) {
          MapSpot spot = Spot(station.name, station.number % 10 + 1);
          spot.latitude = station.latitude;
          spot.longitude = station.longitude;
          panel.spots.push_back(spot);
        }
        maps.panels.push_back(panel);
      }
      data.variants.push_back(maps);
    }
    const QSize both = pictures::MapSize(data);
    pictures::MapData one = data;
    one.variants.pop_back();
    QCOMPARE(pictures::MapSize(one).width(), both.width());
    QVERIFY(pictures::MapSize(one).height() < both.height());
    // Maps under each other up to three, then two side by side.
    pictures::MapData single = one;
    single.variants.front().panels.resize(1);
    pictures::MapData pair = one;
    pair.variants.front().panels.resize(2);
    pictures::MapData four = one;
    four.variants.front().panels.push_back(four.variants.front().panels.front());
    QCOMPARE(pictures::MapSize(single).width(), pictures::MapSize(one).width());
    QVERIFY(pictures::MapSize(single).height() < pictures::MapSize(pair).height());
    QVERIFY(pictures::MapSize(pair).height() < pictures::MapSize(one).height());
    QVERIFY(pictures::MapSize(four).height() < pictures::MapSize(one).height());
    QVERIFY(pictures::MapSize(one).width() < pictures::MapSize(four).width());
    // Without a place in the west, no enlargement: the map alone.
    pictures::MapData east = single;
    std::erase_if(east.variants.front().panels.front().spots,
                  [](const MapSpot& spot) { return spot.longitude < 5.0 && spot.latitude < 52.56; });
    QCOMPARE(east.variants.front().panels.front().spots.size(), std::size_t{6});
    QVERIFY(pictures::MapSize(east).width() < pictures::MapSize(single).width());
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("kaart.png"));
    const QString svg = folder.filePath(QStringLiteral("kaart.svg"));
    QCOMPARE(pictures::SaveMaps(data, png), QString());
    QCOMPARE(QImage(png).size(), both);
    QCOMPARE(pictures::SaveMaps(data, svg), QString());
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The legend says every disc: the grades, "?" (no place has one here)
    // and the hollow ring.
    QVERIFY(text.contains(QStringLiteral(">Het westen vergroot<")));
    QCOMPARE(pictures::SaveMaps(east, svg), QString());
    QFile eastFile(svg);
    QVERIFY(eastFile.open(QIODevice::ReadOnly));
    QVERIFY(!QString::fromUtf8(eastFile.readAll()).contains(QStringLiteral("vergroot")));
    for (const char* caption : {">?<", ">een waarde in de gegevens die niet kan<",
                                ">geen dagwaarde (waarden ontbreken)<", ">50 km<", ">20 km<",
                                ">vr 18 dec 2026<", ">za 19 dec 2026<", ">zo 20 dec 2026<",
                                ">Zonneschijnversie<", ">Het mooist<",
                                "DCW-GMT 2.1.1 (Digital Chart of the World, LGPL-3.0-or-later)"}) {
      QVERIFY2(text.contains(QString::fromUtf8(caption)), caption);
    }
  }
};

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  MapTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "map_test.moc"
