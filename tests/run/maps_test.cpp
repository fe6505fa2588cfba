// The maps' rows: a map per day for a short window, with every station on
// each; a station's mean for a longer one, complete as the overview counts;
// the periods of an overview in time order and at most twelve; the odds'
// chance of 7 or higher; where the places go, a grid's named after what
// lies nearest.
#include <gtest/gtest.h>

#include <cmath>

#include "reeks_maps.h"
#include "reeks_options.h"

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using scoring::TScoreVariant;

constexpr sys_days kJune1{std::chrono::year{2024} / 6 / 1};

// Day rows of `stations` for `count` days from 1 June, graded by `grade`
// (empty: no row that day).
std::vector<run::PictureRow> Rows(std::vector<int> stations, int count,
                                  const std::function<std::string(int station, int day)>& grade) {
  std::vector<run::PictureRow> rows;
  for (const int station : stations) {
    for (int day = 0; day < count; ++day) {
      const std::string score = grade(station, day);
      if (score != "-") rows.push_back({station, kJune1 + days{day}, TScoreVariant::svNMB, score});
    }
  }
  return rows;
}

TEST(DayMaps, a_short_window_is_a_map_a_day_with_every_station) {
  // Station 340 lacks its second day: it is on that day's map without a grade.
  const auto rows = Rows({260, 340}, 16, [](int station, int day) {
    return station == 340 && day == 1 ? "-" : day == 2 ? "?" : std::to_string(day % 10 + 1);
  });
  const run::MapRows maps = run::DayMaps(rows, {TScoreVariant::svNMB});
  EXPECT_EQ(maps.kind, "dagen");
  ASSERT_EQ(maps.rows.size(), 32U);
  EXPECT_EQ(maps.rows[0].map, "2024-06-01");
  EXPECT_EQ(maps.rows[1].station, 340);
  EXPECT_EQ(maps.rows[3].map, "2024-06-02");
  EXPECT_EQ(maps.rows[3].value, "");  // 340's missing day
  EXPECT_EQ(maps.rows[4].value, "?");
  EXPECT_EQ(maps.rows[31].map, "2024-06-16");
}

TEST(DayMaps, a_longer_window_is_each_stations_mean_complete_at_ninety_percent) {
  // 20 days. 260: every day graded 6 or 7 (mean 6.45 shown 6.5). 280: 18
  // of 20 graded (90 %): complete. 290: 17 graded: not. 300: a row missing.
  const auto rows = Rows({260, 280, 290, 300}, 20, [](int station, int day) -> std::string {
    if (station == 260) return day < 11 ? "6" : "7";
    if (station == 280) return day < 2 ? "" : "5";
    if (station == 290) return day < 3 ? "?" : "8";
    return day == 4 ? "-" : "9";
  });
  const run::MapRows maps = run::DayMaps(rows, {TScoreVariant::svNMB});
  EXPECT_EQ(maps.kind, "gemiddelde");
  const struct {
    int station;
    const char* mean;
    bool complete;
    int graded;
  } expected[] = {{260, "6.5", true, 20}, {280, "5.0", true, 18}, {290, "8.0", false, 17},
                  {300, "9.0", false, 19}};
  ASSERT_EQ(maps.rows.size(), std::size(expected));
  for (std::size_t i = 0; i < maps.rows.size(); ++i) {
    EXPECT_EQ(maps.rows[i].map, "2024-06-01/2024-06-20");
    EXPECT_EQ(maps.rows[i].station, expected[i].station);
    EXPECT_EQ(maps.rows[i].value, expected[i].mean) << expected[i].station;
    EXPECT_EQ(maps.rows[i].complete, expected[i].complete) << expected[i].station;
    EXPECT_EQ(maps.rows[i].graded, expected[i].graded) << expected[i].station;
  }
}

TEST(DayMaps, nineteen_days_need_eighteen_graded) {
  // 17 of 19 is 89.5 %: short of the 90 %, however it is rounded.
  const auto rows = Rows({260, 280}, 19, [](int station, int day) -> std::string {
    return day < (station == 260 ? 2 : 1) ? "?" : "7";
  });
  const run::MapRows maps = run::DayMaps(rows, {TScoreVariant::svNMB});
  ASSERT_EQ(maps.rows.size(), 2U);
  EXPECT_EQ(maps.rows[0].graded, 17);
  EXPECT_FALSE(maps.rows[0].complete);
  EXPECT_EQ(maps.rows[1].graded, 18);
  EXPECT_TRUE(maps.rows[1].complete);
}

TEST(DayMaps, seventeen_days_make_one_map) {
  const auto sixteen = run::DayMaps(Rows({260}, 16, [](int, int) { return "7"; }), {TScoreVariant::svNMB});
  const auto seventeen = run::DayMaps(Rows({260}, 17, [](int, int) { return "7"; }), {TScoreVariant::svNMB});
  EXPECT_EQ(sixteen.kind, "dagen");
  EXPECT_EQ(seventeen.kind, "gemiddelde");
  EXPECT_EQ(seventeen.rows.size(), 1U);
}

summaries::PeriodRow Period(const char* name, int station = 260) {
  summaries::PeriodRow row;
  row.station = station;
  row.period = name;
  row.mean = "6.1";
  row.rank = 1;
  return row;
}

TEST(PeriodMaps, come_in_time_order_and_at_most_twelve) {
  const run::MapRows maps =
      run::PeriodMaps({Period("2024-zomer", 340), Period("2024-winter"), Period("2024-lente"),
                       Period("2024-zomer"), Period("2023-herfst")});
  std::vector<std::string> order;
  for (const run::MapRow& row : maps.rows) order.push_back(row.map + "/" + std::to_string(row.station));
  EXPECT_EQ(order, (std::vector<std::string>{"2023-herfst/260", "2024-winter/260", "2024-lente/260",
                                             "2024-zomer/260", "2024-zomer/340"}));
  std::vector<summaries::PeriodRow> months;
  for (int month = 1; month <= 13; ++month) {
    const std::string name = month <= 12 ? "2024-" + std::string(month < 10 ? "0" : "") + std::to_string(month)
                                         : std::string("2025-01");
    months.push_back(Period(name.c_str()));
  }
  try {
    (void)run::PeriodMaps(months);
    FAIL() << "13 months were drawn";
  } catch (const plan::UsageProblem& problem) {
    EXPECT_STREQ(problem.what(),
                 "--kaart tekent hoogstens 12 periodes, en de invoer heeft er 13 (2024-01 t/m "
                 "2025-01); kies met --van en --tot een kortere tijd, bv. één jaar (--van "
                 "2024-01-01 --tot 2024-12-31)");
  }
  months.pop_back();
  EXPECT_EQ(run::PeriodMaps(months).rows.size(), 12U);
}

TEST(ChanceMaps, give_the_chance_of_seven_or_more_of_the_graded_members) {
  summaries::DayOdds day;
  day.station = 260;
  day.date = kJune1;
  for (const char* score : {"6", "7", "8", "", "9", "3", "?"}) day.grades.Add(score);
  summaries::DayOdds none = day;
  none.station = 240;
  none.grades = {};
  none.grades.Add("");
  const run::MapRows maps = run::ChanceMaps({day, none});
  EXPECT_EQ(maps.kind, "kansen");
  ASSERT_EQ(maps.rows.size(), 2U);
  EXPECT_EQ(maps.rows[0].station, 240);
  EXPECT_EQ(maps.rows[0].value, "");
  EXPECT_EQ(maps.rows[1].value, "60.0");  // 3 of the 5 graded
  EXPECT_TRUE(maps.rows[1].complete);     // ranked among the best
  EXPECT_EQ(maps.rows[1].normal, "");     // none given
  // With the month's normal: its own chance of 7 or more, where there is one.
  summaries::GradeCounts normal;
  for (const char* score : {"7", "5", "5", "6"}) normal.Add(score);
  const run::MapRows withNormal = run::ChanceMaps({day, none}, [&](const summaries::DayOdds& odds) {
    return odds.station == 260 ? &normal : nullptr;
  });
  EXPECT_EQ(withNormal.rows[1].normal, "25.0");
  EXPECT_EQ(withNormal.rows[0].normal, "");
}

// A grid's place is named after the nearest station or place that has a
// name of its own (asked, or KNMI's on land), never after a place asked by
// its degrees nor another of the grid; stations and places keep theirs.
TEST(MapPlaces, a_grid_place_is_named_after_what_lies_nearest) {
  const std::vector<std::string> line{"--verwachting", "--station", "260", "--plaats", "51.44,3.60",
                                      "--plaats", "Zandvoort", "--raster", "5"};
  const plan::RunPlan plan = plan::MakePlan(
      cli::ParseCommandLine(cli::ReeksOptions(), line), std::chrono::sys_days{std::chrono::year{2026} / 12 / 15},
      [](const std::string& typed) { return plan::NamedPlace{typed, 52.3713, 4.5336}; });
  const run::PlaceOf place = run::MapPlaces(plan, {});
  EXPECT_EQ(place(260)->name, "De Bilt");
  EXPECT_EQ(place(260)->cellKm, 0);
  EXPECT_EQ(place(1)->name, "plaats 51.44,3.60");
  EXPECT_EQ(place(1)->cellKm, 0);
  // The cells holding De Bilt and Vlissingen (the place asked by degrees).
  const auto cellAt = [&](double latitude, double longitude) {
    const plan::PlaceAsked* nearest = nullptr;
    for (const plan::PlaceAsked& asked : plan.places) {
      if (asked.grid && (nearest == nullptr || std::hypot(asked.latitude - latitude, asked.longitude - longitude) <
                                                   std::hypot(nearest->latitude - latitude,
                                                              nearest->longitude - longitude))) {
        nearest = &asked;
      }
    }
    return place(nearest->number);
  };
  EXPECT_EQ(cellAt(52.10, 5.18)->name, "De Bilt");
  EXPECT_EQ(cellAt(52.10, 5.18)->cellKm, 5);
  EXPECT_EQ(cellAt(51.44, 3.60)->name, "Vlissingen");
  // A place asked by its name names its area, rather than IJmuiden nearby.
  EXPECT_EQ(cellAt(52.3713, 4.5336)->name, "Zandvoort");
  for (const plan::PlaceAsked& asked : plan.places) {
    if (asked.grid) {
      EXPECT_EQ(place(asked.number)->name.find("plaats"), std::string::npos) << asked.name;
    }
  }
}

}  // namespace
