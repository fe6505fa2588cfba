// The drawer's input: each kind of picture's rows read under the header
// the writer takes from the same place, and every way a row or the input
// can be wrong said.
#include <QGuiApplication>
#include <QtTest>

#include <functional>

#include "drawer_input.h"
#include "drawer_rows.h"

namespace {

// The input under the header of `format`, rows as given.
template <std::size_t N>
QByteArray Input(const summaries::DrawerRow<N>& format, const QList<QByteArray>& rows) {
  QByteArray input = QByteArray::fromStdString(format.Header()) + '\n';
  for (const QByteArray& row : rows) input += row + '\n';
  return input;
}

// What reading said, empty when it read.
QString Said(const std::function<void()>& read) {
  try {
    read();
  } catch (const pictures::DrawerInputError& error) {
    return QString::fromUtf8(error.what());
  }
  return {};
}

}  // namespace

class DrawerInputTest : public QObject {
  Q_OBJECT

 private slots:
  // A calendar's days: a score, a missing value, one out of range and one
  // without any hours, in the variants they come with; one station only.
  void days_become_a_calendar() {
    const QByteArray input = Input(summaries::kDayRow, {"260,2024-06-21,nmb,7,2,1,0,0", "260,2024-06-23,nmb,,,,,",
                                                        "260,2024-06-23,zon,?,,,,", "260,2024-06-21,zon,-,,,,"});
    const pictures::CalendarData data = pictures::ReadDays(input, 4, QStringLiteral("De Bilt"));
    QCOMPARE(data.station, 260);
    QCOMPARE(data.first, QDate(2024, 6, 21));
    QCOMPARE(data.last, QDate(2024, 6, 23));
    QCOMPARE(data.variants.size(), std::size_t{2});
    QCOMPARE(data.variants[0].byDay, (std::vector<signed char>{7, pictures::kNoRow, pictures::kMissing}));
    QCOMPARE(data.variants[1].byDay[2], pictures::kUnknown);
    QCOMPARE(data.variants[1].byDay[0], pictures::kNoData);
    QCOMPARE(data.variants[0].costsByDay,
             (std::vector<pictures::DayCosts>{{2, 1, 0, 0}, pictures::kNoCosts, pictures::kNoCosts}));
  }

  // Every way the input can be wrong is said, with the line where it is.
  void wrong_input_is_said() {
    const QByteArray day = "260,2024-06-21,nmb,7,2,1,0,0";
    const struct {
      const char* what;
      QByteArray input;
      qsizetype expected;
      const char* said;
    } cases[] = {
        {"another kind's header", Input(summaries::kBarRow, {day}), 1, "onverwachte invoer"},
        {"a row fewer", Input(summaries::kDayRow, {day}), 2, "1 rijen ontvangen, 2 verwacht"},
        {"no rows", Input(summaries::kDayRow, {}), 0, "geen dagen om te tekenen"},
        {"a field more", Input(summaries::kDayRow, {day, day + ",1"}), 2, "onleesbare regel 3"},
        {"a grade of 11", Input(summaries::kDayRow, {"260,2024-06-21,nmb,11,,,,"}), 1, "onleesbare regel 2"},
        {"no such date", Input(summaries::kDayRow, {"260,2024-02-30,nmb,7,2,1,0,0"}), 1, "onleesbare regel 2"},
        {"a cost of 5", Input(summaries::kDayRow, {"260,2024-06-21,nmb,7,5,1,0,0"}), 1, "onleesbare regel 2"},
        {"three costs", Input(summaries::kDayRow, {"260,2024-06-21,nmb,7,2,1,0,"}), 1, "onleesbare regel 2"},
        {"a grade without costs", Input(summaries::kDayRow, {"260,2024-06-21,nmb,7,,,,"}), 1, "onleesbare regel 2"},
        {"costs without a grade", Input(summaries::kDayRow, {"260,2024-06-21,nmb,,0,0,0,0"}), 1,
         "onleesbare regel 2"},
        {"two stations", Input(summaries::kDayRow, {day, "280,2024-06-21,nmb,7,2,1,0,0"}), 2,
         "een plaatje toont één station; kies er één met --station"},
    };
    for (const auto& c : cases) {
      QCOMPARE(Said([&] { (void)pictures::ReadDays(c.input, c.expected, {}); }), QString::fromUtf8(c.said));
    }
  }

  // The figures' rows: a good one read, each field that cannot be refused.
  void figures_rows_check_every_field() {
    QCOMPARE(pictures::ReadCheck(Input(summaries::kCheckRow, {"nmb,0,verwachting,30,43.3,86.7"}), 1)
                 .variants.front().bars.front().days,
             30);
    QCOMPARE(pictures::ReadBars(Input(summaries::kBarRow, {"nmb,2024-zomer,6.6,6.62,2,4"}), 1)
                 .variants.front().bars.front().ranked,
             4);
    QVERIFY(pictures::ReadOddsCheck(Input(summaries::kOddsCheckRow, {"nmb,0,kansen,30,0.083,0.120,41"}), 1)
                .variants.front().bars.front().betterThanClimate == 41);
    const auto check = [](const char* row) {
      return [row] { (void)pictures::ReadCheck(Input(summaries::kCheckRow, {row}), 1); };
    };
    const auto bars = [](const char* row) {
      return [row] { (void)pictures::ReadBars(Input(summaries::kBarRow, {row}), 1); };
    };
    const auto oddsCheck = [](const char* row) {
      return [row] { (void)pictures::ReadOddsCheck(Input(summaries::kOddsCheckRow, {row}), 1); };
    };
    const struct {
      const char* what;
      std::function<void()> read;
    } cases[] = {
        {"days no number", check("nmb,0,verwachting,x,43.3,86.7")},
        {"a lead of 100", check("nmb,100,verwachting,30,43.3,86.7")},
        {"a share over 100", check("nmb,0,gisteren,30,143.3,86.7")},
        {"an unknown source", check("nmb,0,radio,30,43.3,86.7")},
        {"a rank past its count", bars("nmb,2024-zomer,6.6,6.62,5,4")},
        {"a mean without its precise one", bars("nmb,2024-zomer,6.6,,2,4")},
        {"an rps over 1", oddsCheck("nmb,0,kansen,30,1.5,0.1,41")},
        {"negative days", oddsCheck("nmb,0,klimaat,-1,0.5,0.1,")},
    };
    for (const auto& c : cases) QVERIFY2(Said(c.read) == QStringLiteral("onleesbare regel 2"), c.what);
  }

  // A map's place: its name, commas and all, last; a chance's normal only
  // on the odds' maps; an unknown kind of map said.
  void map_places_keep_their_names_whole() {
    const QByteArray place = "nmb,2026-12-18,1,52.3700,4.9000,55.6,1,,50.0,,,,,Amsterdam, Dam";
    const QByteArray input = Input(summaries::kMapRow, {place});
    const pictures::MapData odds = pictures::ReadMaps(input, 1, QStringLiteral("kansen"));
    const pictures::MapSpot& spot = odds.variants.front().panels.front().spots.front();
    QCOMPARE(spot.name, QStringLiteral("Amsterdam, Dam"));
    QCOMPARE(*spot.value, 55.6);
    QCOMPARE(*spot.normal, 50.0);
    QCOMPARE(spot.cellKm, 0.0);
    QCOMPARE(spot.note, QString());
    // A weekend's mean: its days' grades said after the name.
    const pictures::MapData weekend = pictures::ReadMaps(
        Input(summaries::kMapRow, {"nmb,2027-01-09/2027-01-10,260,52.1000,5.1800,6.5,1,2,,,za 6 · zo 7,,,De Bilt"}), 1,
        QStringLiteral("gemiddelde"));
    QCOMPARE(weekend.variants.front().panels.front().spots.front().note, QStringLiteral("za 6 · zo 7"));
    // A place of the grid: its cell's size, and what it lies nearest.
    const pictures::MapData grid = pictures::ReadMaps(
        Input(summaries::kMapRow, {"nmb,2026-12-18,1001,52.3700,4.9000,7,1,,,10,,,,Amsterdam"}), 1,
        QStringLiteral("dagen"));
    QCOMPARE(grid.variants.front().panels.front().spots.front().cellKm, 10.0);
    QCOMPARE(pictures::ReadMaps(Input(summaries::kMapRow, {"nmb,2026-12-18,1001,52.3700,4.9000,7,1,,,10,,741636,,Amsterdam"}),
                                1, QStringLiteral("dagen"))
                 .variants.front().panels.front().spots.front().inhabitants,
             741636);
    QCOMPARE(Said([&] { (void)pictures::ReadMaps(input, 1, QStringLiteral("dagen")); }),
             QStringLiteral("onleesbare regel 2"));
    QCOMPARE(Said([&] { (void)pictures::ReadMaps(input, 1, QStringLiteral("weer")); }),
             QStringLiteral("onbekende soort kaart 'weer'"));
    // Every field of a place that does not read, or cannot be, is refused.
    for (const char* wrong : {"nmb,2026-12-18,x,52.37,4.90,7,1,,,,,,,A", "nmb,2026-12-18,1,x,4.90,7,1,,,,,,,A",
                              "nmb,2026-12-18,1,52.37,x,7,1,,,,,,,A", "nmb,2026-12-18,1,91,4.90,7,1,,,,,,,A",
                              "nmb,2026-12-18,1,52.37,181,7,1,,,,,,,A", "nmb,2026-12-18,1,52.37,4.90,11,1,,,,,,,A",
                              "nmb,2026-12-18,1,52.37,4.90,7,2,,,,,,,A", "nmb,2026-12-18,1,52.37,4.90,7,1,x,,,,,,A",
                              "nmb,2026-12-18,1,52.37,4.90,7,1,,50,,,,,A", "nmb,,1,52.37,4.90,7,1,,,,,,,A",
                              "xyz,2026-12-18,1,52.37,4.90,7,1,,,,,,,A", "nmb,2026-12-18,1,52.37,4.90,7,1,,,",
                              "nmb,2026-12-18,1001,52.37,4.90,7,1,,,0,,,,A", "nmb,2026-12-18,1001,52.37,4.90,7,1,,,x,,,,A",
                              "nmb,2026-12-18,1001,52.37,4.90,7,1,,,101,,,,A",
                              "nmb,2026-12-18,1001,52.37,4.90,7,1,,,10,,x,,A", "nmb,2026-12-18,1001,52.37,4.90,7,1,,,10,,-1,,A"}) {
      const QByteArray row = Input(summaries::kMapRow, {wrong});
      QVERIFY2(Said([&] { (void)pictures::ReadMaps(row, 1, QStringLiteral("dagen")); }) ==
                   QStringLiteral("onleesbare regel 2"),
               wrong);
    }
  }

  // A day's odds: the normal's ten counts, or none of them.
  // A normal has all ten counts and the years it holds (24 to 30), or none
  // of them.
  void odds_have_all_of_a_normal_or_none() {
    const QByteArray counts = "nmb,2026-12-18,18,0,0,1,2,5,6,3,1,0,0";
    const QByteArray normal = ",10,20,30,40,50,60,70,80,90,100";
    const pictures::OddsData with =
        pictures::ReadOdds(Input(summaries::kOddsRow, {counts + normal + ",26"}), 1);
    QCOMPARE((*with.variants.front().days.front().normal)[9], 100);
    QCOMPARE(with.variants.front().days.front().normalYears, 26);
    const pictures::OddsData without =
        pictures::ReadOdds(Input(summaries::kOddsRow, {counts + ",,,,,,,,,,,"}), 1);
    QVERIFY(!without.variants.front().days.front().normal);
    QCOMPARE(pictures::ReadOdds(Input(summaries::kOddsRow, {counts + normal + ",24"}), 1)
                 .variants.front().days.front().normalYears,
             24);
    for (const QByteArray& wrong : {counts + ",10,,,,,,,,,,", counts + normal + ",", counts + normal + ",23",
                                    counts + normal + ",31", counts + ",,,,,,,,,,,30"}) {
      const QByteArray input = Input(summaries::kOddsRow, {wrong});
      QCOMPARE(Said([&] { (void)pictures::ReadOdds(input, 1); }), QStringLiteral("onleesbare regel 2"));
    }
  }
};

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  DrawerInputTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "drawer_input_test.moc"
