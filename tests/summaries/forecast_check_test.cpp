#include "forecast_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace summaries {
namespace {

using namespace std::chrono;
using scoring::TScoreVariant;

constexpr sys_days kFirst{2024y / January / 10};

records::DayScore Row(sys_days date, std::string score, TScoreVariant variant = TScoreVariant::svNMB) {
  records::DayScore row;
  row.station = 260;
  row.date = date;
  row.variant = variant;
  row.score = std::move(score);
  return row;
}

std::vector<std::string> Csv(const std::vector<CheckSummary>& rows) {
  std::vector<std::string> lines;
  for (const CheckSummary& row : rows) {
    std::string line = ForecastCheck::Csv(row);
    line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// "gisteren" at lead L is the grade observed on the run's day minus one:
// the day minus L + 1.
TEST(ForecastCheck, pairs_each_day_with_the_run_lead_days_before_and_the_day_before_that) {
  ForecastCheck check(kFirst, kFirst, 3);
  for (int back = 0; back <= 3; ++back) {
    check.AddObserved(Row(kFirst - days{back}, std::to_string(9 - back)));  // 9, 8, 7, 6
  }
  check.AddForecast(Row(kFirst, "9"), 0);
  check.AddForecast(Row(kFirst, "?"), 1);  // lead 2 has no row at all
  const std::vector<CheckDay> rows = check.DayRows();
  ASSERT_EQ(rows.size(), 3U);
  std::vector<std::string> lines;
  for (const CheckDay& day : rows) lines.push_back(ForecastCheck::Csv(day));
  EXPECT_EQ(lines, (std::vector<std::string>{"260,nmb,2024-01-10,0,9,8,9\n",
                                             "260,nmb,2024-01-10,1,?,7,9\n",
                                             "260,nmb,2024-01-10,2,,6,9\n"}));
}

// Eight days, observed 5 throughout; the forecast 5 on three days, 6 on
// four and 8 on one: equal 3 of 8 (37.5), within 1 7 of 8 (87.5), mean
// absolute 7 / 8 = 0.875 -> 0.88 (truncating gives 0.87), mean signed
// 0.88. Gisteren is 4 for the first day and 5 after: equal 7 of 8, mean
// signed -1 / 8 = -0.125 -> -0.13, halves away from zero (halves up would
// give -0.12).
TEST(ForecastCheck, sums_up_with_percentages_halves_up_and_means_halves_away_from_zero) {
  ForecastCheck check(kFirst, kFirst + days{7}, 1);
  const std::vector<std::string> forecast{"5", "5", "5", "6", "6", "6", "6", "8"};
  check.AddObserved(Row(kFirst - days{1}, "4"));
  for (int i = 0; i < 8; ++i) {
    check.AddObserved(Row(kFirst + days{i}, "5"));
    check.AddForecast(Row(kFirst + days{i}, forecast[static_cast<std::size_t>(i)]), 0);
  }
  EXPECT_EQ(Csv(check.Summary()), (std::vector<std::string>{
                                      "260,nmb,0,verwachting,8,37.5,87.5,0.88,0.88",
                                      "260,nmb,0,gisteren,8,87.5,100.0,0.13,-0.13",
                                  }));
}

// Only whole grades count; a source with no such day leaves its figures
// empty. Variants come in their order, each with its own leads.
TEST(ForecastCheck, counts_only_whole_grades_and_leaves_empty_figures_without_days) {
  ForecastCheck check(kFirst, kFirst + days{2}, 2);
  for (int i = -2; i < 3; ++i) {
    check.AddObserved(Row(kFirst + days{i}, i == 1 ? "?" : "7", TScoreVariant::svZon));
  }
  check.AddForecast(Row(kFirst, "7", TScoreVariant::svZon), 0);
  check.AddForecast(Row(kFirst + days{1}, "7", TScoreVariant::svZon), 0);  // observed "?"
  check.AddForecast(Row(kFirst + days{2}, "", TScoreVariant::svZon), 0);   // missing
  EXPECT_EQ(Csv(check.Summary()), (std::vector<std::string>{
                                      "260,zon,0,verwachting,1,100.0,100.0,0.00,0.00",
                                      "260,zon,0,gisteren,1,100.0,100.0,0.00,0.00",
                                      "260,zon,1,verwachting,0,,,,",
                                      "260,zon,1,gisteren,2,100.0,100.0,0.00,0.00",
                                  }));
}

// A grade of 10 counts like any other; a mean that rounds to zero from
// below is 0.00, not -0.00 (one day 9 in 201 days of 10: -1 / 201).
TEST(ForecastCheck, counts_a_ten_and_writes_no_negative_zero) {
  ForecastCheck check(kFirst, kFirst + days{200}, 1);
  check.AddObserved(Row(kFirst - days{1}, "10"));
  for (int i = 0; i <= 200; ++i) {
    check.AddObserved(Row(kFirst + days{i}, "10"));
    check.AddForecast(Row(kFirst + days{i}, i == 100 ? "9" : "10"), 0);
  }
  EXPECT_EQ(Csv(check.Summary()), (std::vector<std::string>{
                                      "260,nmb,0,verwachting,201,99.5,100.0,0.00,0.00",
                                      "260,nmb,0,gisteren,201,100.0,100.0,0.00,0.00",
                                  }));
}

}  // namespace
}  // namespace summaries
