// Speed of the maps (--kaart) against the calendar pictures of the same
// rows, measured in the same run: 50 stations x 16 days drawn as 16 maps,
// against those days drawn as the calendar picture --plaatje makes of each
// station (one picture a station, as a calendar shows one). Both written as
// PNG, in short alternating batches, so that both see the same machine;
// prints the ratio of the totals. For comparison, not a goal: one
// station's calendar of as many days (800).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <array>
#include <chrono>

#include "calendar_picture.h"
#include "map_picture.h"
#include "ratio_reporter.h"

namespace {

using namespace std::chrono;

constexpr int kStations = 50;
constexpr int kDays = 16;

signed char Grade(int station, int day) { return static_cast<signed char>(1 + (station * 7 + day * 3) % 10); }

calendar::MapData Maps() {
  calendar::MapData data;
  data.kind = calendar::MapKind::kDays;
  calendar::VariantMaps maps{scoring::TScoreVariant::svNMB, {}};
  for (int day = 0; day < kDays; ++day) {
    calendar::MapPanel panel{QDate(2026, 12, 18).addDays(day).toString(Qt::ISODate), {}};
    for (int station = 0; station < kStations; ++station) {
      calendar::MapSpot spot;
      spot.station = 200 + station;
      spot.name = QStringLiteral("Station %1").arg(200 + station);
      // Spread over the country, crowded in the west as KNMI's are.
      spot.latitude = 50.9 + (station * 37 % 50) * 0.052;
      spot.longitude = 3.6 + (station * 13 % 50) * (station % 3 == 0 ? 0.02 : 0.07);
      spot.value = Grade(station, day);
      panel.spots.push_back(spot);
    }
    maps.panels.push_back(panel);
  }
  data.variants.push_back(maps);
  return data;
}

calendar::CalendarData Calendar(int station, int days) {
  calendar::CalendarData data;
  data.station = 200 + station;
  data.stationName = QStringLiteral("Station %1").arg(200 + station);
  data.first = QDate(2026, 12, 18);
  data.last = data.first.addDays(days - 1);
  calendar::VariantScores scores{scoring::TScoreVariant::svNMB, {}};
  for (int day = 0; day < days; ++day) scores.byDay.push_back(Grade(station, day));
  data.variants.push_back(scores);
  return data;
}

void BM_MapsAgainstCalendars(benchmark::State& state) {
  static const calendar::MapData maps = Maps();
  static const std::vector<calendar::CalendarData> calendars = [] {
    std::vector<calendar::CalendarData> all;
    for (int station = 0; station < kStations; ++station) all.push_back(Calendar(station, kDays));
    return all;
  }();
  static const calendar::CalendarData long_calendar = Calendar(0, kStations * kDays);
  const QTemporaryDir folder;
  steady_clock::duration candidate{};
  steady_clock::duration baseline{};
  steady_clock::duration oneLong{};
  for (auto _ : state) {
    auto start = steady_clock::now();
    benchmark::DoNotOptimize(calendar::SaveMaps(maps, folder.filePath(QStringLiteral("kaart.png"))));
    candidate += steady_clock::now() - start;

    start = steady_clock::now();
    for (int station = 0; station < kStations; ++station) {
      benchmark::DoNotOptimize(calendar::Save(
          calendars[static_cast<std::size_t>(station)],
          folder.filePath(QStringLiteral("kalender-%1.png").arg(station))));
    }
    baseline += steady_clock::now() - start;

    start = steady_clock::now();
    benchmark::DoNotOptimize(calendar::Save(long_calendar, folder.filePath(QStringLiteral("lang.png"))));
    oneLong += steady_clock::now() - start;
  }
  const auto perRun = [&](steady_clock::duration total) {
    return duration<double, std::milli>(total).count() / static_cast<double>(state.iterations());
  };
  state.counters["ratio"] = duration<double>(candidate) / duration<double>(baseline);
  state.counters["maps_ms"] = perRun(candidate);
  state.counters["calendars_ms"] = perRun(baseline);
  state.counters["one_calendar_ms"] = perRun(oneLong);
}
BENCHMARK(BM_MapsAgainstCalendars)->Unit(benchmark::kMillisecond);

constexpr std::array<bench::Goal, 1> kGoals = {{
    {"BM_MapsAgainstCalendars", "maps of 50 stations x 16 days / their calendar pictures", 1.5},
}};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  return bench::RunAndReport(argc, argv, kGoals);
}
