// Speed of the maps (--kaart) against the calendar pictures of the same
// rows, measured in the same run: 50 stations x 16 days drawn as 16 maps,
// against those days drawn as the calendar picture --plaatje makes of each
// station (one picture a station, as a calendar shows one). Both written as
// PNG, in short alternating batches, so that both see the same machine;
// prints the ratio of the totals. For comparison, not a goal: one
// station's calendar of as many days (800). And the field maps of --raster
// 5 (some 1600 cells) over 16 days against the station maps of those days.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <array>
#include <chrono>

#include "calendar_picture.h"
#include "land_grid.h"
#include "map_picture.h"
#include "ratio_reporter.h"

namespace {

using namespace std::chrono;

constexpr int kStations = 50;
constexpr int kDays = 16;

signed char Grade(int station, int day) { return static_cast<signed char>(1 + (station * 7 + day * 3) % 10); }

pictures::MapData Maps() {
  pictures::MapData data;
  data.kind = pictures::MapKind::kDays;
  pictures::VariantMaps maps{scoring::TScoreVariant::svNMB, {}};
  for (int day = 0; day < kDays; ++day) {
    pictures::MapPanel panel{QDate(2026, 12, 18).addDays(day).toString(Qt::ISODate), {}};
    for (int station = 0; station < kStations; ++station) {
      pictures::MapSpot spot;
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

// The field of a 5 km grid over the country's land, 16 days.
pictures::MapData Field() {
  const std::vector<geo::GridPlace> grid = geo::LandGrid(geo::InstalledCountry(), 5);
  pictures::MapData data;
  data.kind = pictures::MapKind::kDays;
  pictures::VariantMaps maps{scoring::TScoreVariant::svNMB, {}};
  for (int day = 0; day < kDays; ++day) {
    pictures::MapPanel panel{QDate(2026, 12, 18).addDays(day).toString(Qt::ISODate), {}};
    for (std::size_t i = 0; i < grid.size(); ++i) {
      pictures::MapSpot spot;
      spot.station = 1001 + static_cast<int>(i);
      spot.name = QStringLiteral("Station %1").arg(200 + grid[i].row % kStations);
      spot.latitude = grid[i].at.latitude;
      spot.longitude = grid[i].at.longitude;
      spot.value = Grade(grid[i].column, day + grid[i].row);
      spot.cellKm = 5;
      panel.spots.push_back(spot);
    }
    maps.panels.push_back(panel);
  }
  data.variants.push_back(maps);
  return data;
}

pictures::CalendarData Calendar(int station, int days) {
  pictures::CalendarData data;
  data.station = 200 + station;
  data.stationName = QStringLiteral("Station %1").arg(200 + station);
  data.first = QDate(2026, 12, 18);
  data.last = data.first.addDays(days - 1);
  pictures::VariantScores scores{scoring::TScoreVariant::svNMB, {}};
  for (int day = 0; day < days; ++day) scores.byDay.push_back(Grade(station, day));
  data.variants.push_back(scores);
  return data;
}

void BM_MapsAgainstCalendars(benchmark::State& state) {
  static const pictures::MapData maps = Maps();
  static const std::vector<pictures::CalendarData> calendars = [] {
    std::vector<pictures::CalendarData> all;
    for (int station = 0; station < kStations; ++station) all.push_back(Calendar(station, kDays));
    return all;
  }();
  static const pictures::CalendarData long_calendar = Calendar(0, kStations * kDays);
  const QTemporaryDir folder;
  steady_clock::duration candidate{};
  steady_clock::duration baseline{};
  steady_clock::duration oneLong{};
  for (auto _ : state) {
    auto start = steady_clock::now();
    benchmark::DoNotOptimize(pictures::SaveMaps(maps, folder.filePath(QStringLiteral("kaart.png"))));
    candidate += steady_clock::now() - start;

    start = steady_clock::now();
    for (int station = 0; station < kStations; ++station) {
      benchmark::DoNotOptimize(pictures::Save(
          calendars[static_cast<std::size_t>(station)],
          folder.filePath(QStringLiteral("kalender-%1.png").arg(station))));
    }
    baseline += steady_clock::now() - start;

    start = steady_clock::now();
    benchmark::DoNotOptimize(pictures::Save(long_calendar, folder.filePath(QStringLiteral("lang.png"))));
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

void BM_FieldMapsAgainstStationMaps(benchmark::State& state) {
  static const pictures::MapData field = Field();
  static const pictures::MapData stations = Maps();
  const QTemporaryDir folder;
  steady_clock::duration candidate{};
  steady_clock::duration baseline{};
  for (auto _ : state) {
    auto start = steady_clock::now();
    benchmark::DoNotOptimize(pictures::SaveMaps(field, folder.filePath(QStringLiteral("veld.png"))));
    candidate += steady_clock::now() - start;

    start = steady_clock::now();
    benchmark::DoNotOptimize(pictures::SaveMaps(stations, folder.filePath(QStringLiteral("kaart.png"))));
    baseline += steady_clock::now() - start;
  }
  const auto perRun = [&](steady_clock::duration total) {
    return duration<double, std::milli>(total).count() / static_cast<double>(state.iterations());
  };
  state.counters["ratio"] = duration<double>(candidate) / duration<double>(baseline);
  state.counters["field_ms"] = perRun(candidate);
  state.counters["station_maps_ms"] = perRun(baseline);
  state.counters["cells"] = static_cast<double>(field.variants.front().panels.front().spots.size());
}
BENCHMARK(BM_FieldMapsAgainstStationMaps)->Unit(benchmark::kMillisecond);

constexpr std::array<bench::Goal, 2> kGoals = {{
    {"BM_MapsAgainstCalendars", "maps of 50 stations x 16 days / their calendar pictures", 1.5},
    {"BM_FieldMapsAgainstStationMaps", "field maps of a 5 km grid x 16 days / the station maps", 2.0},
}};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  return bench::RunAndReport(argc, argv, kGoals);
}
