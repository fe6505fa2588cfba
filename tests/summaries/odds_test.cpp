#include "odds.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "odds_check.h"

namespace summaries {
namespace {

using namespace std::chrono;
using scoring::TScoreVariant;

constexpr sys_days kDay{2026y / June / 10};

GradeCounts Counts(const std::vector<std::string>& scores) {
  GradeCounts counts;
  for (const std::string& score : scores) counts.Add(score);
  return counts;
}

// A day's row: members count whatever they gave, only whole grades are
// graded; the median is the smallest grade that half the graded reach.
// 7 or higher, 8 or higher and 3 or lower come from the counts, as do
// their normals (from the normal's graded days).
TEST(Odds, rows_count_members_and_grades_and_round_shares_halves_up) {
  const struct {
    std::vector<std::string> scores;
    std::vector<std::string> normal;  // empty: none
    std::string row;
  } cases[] = {
      // 8 graded of 10: 1/8 = 12.5 exactly; median: 4 of 8 have 6 or less.
      // Normal: 3 of 4 graded days 7 or higher, 2 of 4 8 or higher.
      {{"5", "6", "6", "6", "7", "7", "8", "8", "?", ""},
       {"2", "7", "8", "9", "?"},
       "260,2026-06-10,nmb,10,8,5,6,8,0.0,0.0,0.0,0.0,12.5,37.5,25.0,25.0,0.0,0.0,"
       "50.0,25.0,0.0,75.0,50.0,25.0,30"},
      // 1/16 = 6.25 % -> 6.3; 15/16 = 93.75 % -> 93.8 (halves up).
      {{"10", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9"},
       {},
       "260,2026-06-10,nmb,16,16,9,9,10,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,93.8,6.3,"
       "100.0,100.0,0.0,,,,"},
      // An odd count: the median is the middle grade; 3 or lower is 2/3.
      {{"1", "3", "10"},
       {"1"},
       "260,2026-06-10,nmb,3,3,1,3,10,33.3,0.0,33.3,0.0,0.0,0.0,0.0,0.0,0.0,33.3,"
       "33.3,33.3,66.7,0.0,0.0,100.0,30"},
      // Thirds: 7 or higher is all of them, not the 99.9 of rounded shares.
      {{"7", "8", "9"},
       {},
       "260,2026-06-10,nmb,3,3,7,8,9,0.0,0.0,0.0,0.0,0.0,0.0,33.3,33.3,33.3,0.0,"
       "100.0,66.7,0.0,,,,"},
      // No member graded: leden only, the rest empty; the normal stands.
      {{"?", "?", ""}, {"8"}, "260,2026-06-10,nmb,3,0,,,,,,,,,,,,,,,,,100.0,100.0,0.0,30"},
  };
  for (const auto& c : cases) {
    const DayOdds odds{260, kDay, TScoreVariant::svNMB, Counts(c.scores)};
    const GradeCounts normal = Counts(c.normal);
    const bool withNormal = !c.normal.empty();
    EXPECT_EQ(OddsCsv(odds, withNormal ? &normal : nullptr, withNormal ? std::optional(30) : std::nullopt),
              c.row + "\n");
  }
}

// The month's normal: the days of 1991 t/m 2020 in the date's month, per
// station and variant, of the years that count (at most 5 of the month's
// days without a grade); none with fewer than 24 such years.
TEST(Odds, the_normal_holds_the_months_days_of_the_years_that_count) {
  const auto days = [](MonthNormals& normals, year_month month, int graded, int station = 260) {
    const auto length = static_cast<int>(static_cast<unsigned>(year_month_day_last{month / last}.day()));
    for (int d = 1; d <= length; ++d) {
      records::DayScore row;
      row.station = station;
      row.date = sys_days{month / day{static_cast<unsigned>(d)}};
      row.score = d <= graded ? "8" : "";
      normals.Add(row);
    }
  };
  const struct {
    const char* what;
    int fullJunes;      // from 1991 on, every day graded
    int lastGraded;     // the days graded of June 2020
    int years;          // that count
    int scored;         // the normal's graded days; 0: no normal
  } cases[] = {
      {"thirty years", 29, 30, 30, 900},
      {"24 years: the least a normal holds", 23, 30, 24, 720},
      {"23 years: no normal", 22, 30, 23, 0},
      {"a June with 5 days lacking counts, its days too", 23, 25, 24, 715},
      {"a June with 6 days lacking does not", 23, 24, 23, 0},
  };
  for (const auto& c : cases) {
    MonthNormals normals;
    for (int y = 1991; y < 1991 + c.fullJunes; ++y) days(normals, year{y} / June, 30);
    days(normals, 2020y / June, c.lastGraded);
    const sys_days asked{2026y / June / 18};
    EXPECT_EQ(normals.Years(260, TScoreVariant::svNMB, asked), c.years) << c.what;
    const GradeCounts* june = normals.Of(260, TScoreVariant::svNMB, asked);
    if (c.scored == 0) {
      EXPECT_EQ(june, nullptr) << c.what;
    } else {
      ASSERT_NE(june, nullptr) << c.what;
      EXPECT_EQ(june->Scored(), c.scored) << c.what;
      EXPECT_EQ(june->of[7], c.scored) << c.what;
    }
  }
}

// Only the normal's own years, station, variant and month count; February
// of a leap year has 29 days.
TEST(Odds, the_normal_keeps_to_its_years_station_variant_and_month) {
  MonthNormals normals;
  const auto add = [&](year_month_day date, const std::string& score, int station = 260) {
    records::DayScore row;
    row.station = station;
    row.date = sys_days{date};
    row.score = score;
    normals.Add(row);
  };
  for (int y = 1991; y <= 2020; ++y) {
    const year_month february = year{y} / February;
    const unsigned length = static_cast<unsigned>(year_month_day_last{february / last}.day());
    // 23 of the month's days graded: enough in a year of 28 days, one short
    // in a leap year.
    for (unsigned d = 1; d <= length; ++d) add(february / day{d}, d <= 23 ? "6" : "");
  }
  add(1990y / February / 5, "1");  // before the normal's years
  add(2021y / February / 5, "1");  // after them
  add(2000y / February / 2, "3", 280);  // another station
  const sys_days asked{2026y / February / 18};
  EXPECT_EQ(normals.Years(260, TScoreVariant::svNMB, asked), 30 - 8);  // 1992 t/m 2020: eight leap years
  EXPECT_EQ(normals.Of(260, TScoreVariant::svNMB, asked), nullptr);
  EXPECT_EQ(normals.Years(280, TScoreVariant::svNMB, asked), 0);
  EXPECT_EQ(normals.Years(260, TScoreVariant::svWOL, asked), 0);
  EXPECT_EQ(normals.Years(260, TScoreVariant::svNMB, sys_days{2026y / March / 1}), 0);
}

// beter_dan_klimaat from the rps as written, whole percents, halves up
// (towards more skill), for skill below zero too.
TEST(OddsCheck, skill_against_the_climate_is_redone_from_the_written_figures) {
  const struct {
    std::optional<double> rps;
    std::optional<double> climate;
    std::optional<int> skill;
  } cases[] = {
      {0.085, 0.098, 13},   // 13.27
      {0.0854, 0.0976, 13}, // written 0.085 and 0.098
      {0.099, 0.200, 51},   // 50.5: up
      {0.203, 0.200, -1},   // -1.5: up
      {0.201, 0.200, 0},    // -0.5: up
      {0.300, 0.200, -50},
      {0.100, 0.100, 0},
      {0.0, 0.100, 100},
      {std::nullopt, 0.100, std::nullopt},
      {0.100, std::nullopt, std::nullopt},
      {0.0, 0.0004, std::nullopt},  // written 0.000
  };
  for (const auto& c : cases) {
    OddsSummary row;
    row.rps = c.rps;
    OddsSummary climate;
    climate.rps = c.climate;
    EXPECT_EQ(BetterThanClimate(row, climate), c.skill)
        << c.rps.value_or(-1) << " " << c.climate.value_or(-1);
  }
}

// The scores, worked by hand. Grades of members 5, 7, 7, 9 and 7
// observed: F = 0,0,0,0,.25,.25,.75,.75,1; O = 0 up to 6, then 1: the
// differences squared .0625 twice and .0625 twice more (k 7, 8), sum .25,
// rps .25 / 9. The chance of 7 or more is .75: Brier (.75 - 1)^2 = .0625.
TEST(Odds, scores_follow_their_definitions) {
  const Cumulative forecast = CumulativeOf(Counts({"5", "7", "7", "9"}));
  EXPECT_DOUBLE_EQ(RankedProbabilityScore(forecast, 7), 0.25 / 9);
  EXPECT_DOUBLE_EQ(BrierSevenOrMore(forecast, 7), 0.0625);
  EXPECT_DOUBLE_EQ(BrierSevenOrMore(forecast, 6), 0.5625);
  // A sure forecast: 0 when right, 1 when as wrong as can be.
  EXPECT_DOUBLE_EQ(RankedProbabilityScore(CumulativeOf(4), 4), 0);
  EXPECT_DOUBLE_EQ(RankedProbabilityScore(CumulativeOf(1), 10), 1);
  EXPECT_DOUBLE_EQ(BrierSevenOrMore(CumulativeOf(7), 6), 1);
}

TEST(Odds, three_decimals_round_halves_up) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.0125, "0.013"}, {0.0124999, "0.012"}, {0.1005, "0.101"}, {1.0 / 3, "0.333"},
               {0, "0.000"},      {1, "1.000"},         {0.9995, "1.000"}};
  for (const auto& c : cases) EXPECT_EQ(ThreeDecimals(c.value), c.text) << c.value;
}

records::DayScore Row(sys_days date, std::string score) {
  records::DayScore row;
  row.station = 260;
  row.date = date;
  row.score = std::move(score);
  return row;
}

LoggedOdds Logged(sys_days made, int hour, sys_days date, const std::vector<std::string>& scores) {
  return {std::nullopt, floor<minutes>(made + hours{hour}),
          {260, date, TScoreVariant::svNMB, Counts(scores)}};
}

// Day D at lead L takes the last odds made on D - L; gisteren is D - L - 1
// observed; every source is scored on the same days only.
TEST(OddsCheck, pairs_the_last_odds_of_the_lead_day_with_the_day_and_the_day_before) {
  OddsCheck check({260}, {TScoreVariant::svNMB}, kDay, kDay + days{1}, 2);
  // Climate of June: half 4, half 8.
  for (int year = 1991; year <= 2020; ++year) {
    for (unsigned d = 1; d <= 30; ++d) {
      check.AddClimate(Row(sys_days{std::chrono::year{year} / June / day{d}}, d <= 15 ? "4" : "8"));
    }
  }
  check.AddClimate(Row(sys_days{2021y / June / 3}, "1"));  // not a climate year
  for (int back = -1; back <= 2; ++back) check.AddObserved(Row(kDay - days{back}, "7"));
  check.AddObserved(Row(kDay, "6"));
  // For day 1 at lead 0: two runs that day, the later counts.
  check.AddOdds(Logged(kDay, 6, kDay, {"1"}));
  check.AddOdds(Logged(kDay, 18, kDay, {"6", "6"}));
  // For day 1 at lead 1, made the day before; day 2 at lead 1 has odds but
  // none graded.
  check.AddOdds(Logged(kDay - days{1}, 6, kDay, {"5", "7"}));
  check.AddOdds(Logged(kDay, 6, kDay + days{1}, {"?"}));
  // Made before the lead's day (lead 2): not a lead asked.
  check.AddOdds(Logged(kDay - days{2}, 6, kDay, {"9"}));

  std::vector<std::string> lines;
  for (const OddsSummary& row : check.Summary()) lines.push_back(OddsCheck::Csv(row));
  // Lead 0: day 1 only (day 2 has no odds). kansen sure and right: 0;
  // klimaat F = .5 from 4 to 7, observed 6: (.5^2 x 2 + .5^2 x 2 ...) =
  // k 4, 5: (.5 - 0)^2, k 6, 7: (.5 - 1)^2: 1 / 9 = 0.111; p(7+) = .5,
  // o 0: .25. gisteren: 7 the day before, observed 6: k 6 wrong: 1/9; p 1: 1.
  // Lead 1: day 1 (made the day before); day 2's odds have no grade.
  // kansen F(5..6) = .5, observed 6: k 5 (.5)^2, k 6 (.5 - 1)^2: .5 / 9;
  // p(7+) .5: .25.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "260,nmb,0,kansen,1,0.000,0.000,100\n", "260,nmb,0,klimaat,1,0.111,0.250,0\n",
                       "260,nmb,0,gisteren,1,0.111,1.000,0\n", "260,nmb,1,kansen,1,0.056,0.250,50\n",
                       "260,nmb,1,klimaat,1,0.111,0.250,0\n", "260,nmb,1,gisteren,1,0.111,1.000,0\n"}));
  std::vector<std::string> days;
  for (const OddsCheckDay& row : check.Days()) days.push_back(OddsCheck::Csv(row));
  // Each day's rps: the odds' and the climate's (observed 7 on day 2: k 4
  // to 6 (.5)^2 and k 7 (.5 - 1)^2, 1 / 9); none for odds without a grade.
  EXPECT_EQ(days, (std::vector<std::string>{
                      "260,nmb,2026-06-10,0,2026-06-10 18:00,2,6,0.0,6,,0.000,0.111\n",
                      "260,nmb,2026-06-10,1,2026-06-09 06:00,2,5,50.0,6,,0.056,0.111\n",
                      "260,nmb,2026-06-11,1,2026-06-10 06:00,0,,,7,,,0.111\n"}));
  ASSERT_EQ(check.DaysWithoutOdds().size(), 1U);
  EXPECT_EQ(std::get<3>(check.DaysWithoutOdds().front()).Text(), "1 dag (2026-06-11)");
  EXPECT_TRUE(check.WithoutClimate().empty());
}

// Odds logged with their model run are paired by the run's day, not by
// when they were asked; of two entries of one run the later read counts.
TEST(OddsCheck, pairs_odds_by_the_day_their_model_run_started) {
  OddsCheck check({260}, {TScoreVariant::svNMB}, kDay, kDay, 2);
  const auto run = floor<minutes>(sys_days{kDay - days{1}} + hours{18});
  const auto asked = floor<minutes>(sys_days{kDay} + hours{6});
  const auto entry = [&](sys_time<minutes> when, const std::vector<std::string>& scores) {
    return LoggedOdds{run, when, {260, kDay, TScoreVariant::svNMB, Counts(scores)}};
  };
  check.AddOdds(entry(asked, {"3"}));
  check.AddOdds(entry(asked + hours{1}, {"4"}));  // the same run again: the last read counts
  check.AddOdds(Logged(kDay, 5, kDay, {"9"}));    // asked on the day, run unknown: lead 0
  std::vector<std::string> days;
  for (const OddsCheckDay& row : check.Days()) days.push_back(OddsCheck::Csv(row));
  EXPECT_EQ(days, (std::vector<std::string>{
                      "260,nmb,2026-06-10,0,2026-06-10 05:00,1,9,100.0,,,,\n",
                      "260,nmb,2026-06-10,1,2026-06-10 07:00,1,4,0.0,,2026-06-09 18:00,,\n"}));
}

TEST(OddsCheck, leaves_the_figures_empty_without_a_climate) {
  OddsCheck check({260}, {TScoreVariant::svNMB}, kDay, kDay, 1);
  check.AddObserved(Row(kDay, "6"));
  check.AddObserved(Row(kDay - days{1}, "6"));
  check.AddOdds(Logged(kDay, 6, kDay, {"6"}));
  for (const OddsSummary& row : check.Summary()) {
    EXPECT_EQ(OddsCheck::Csv(row),
              "260,nmb,0," + std::string(OddsSourceName(row.source)) + ",0,,,\n");
  }
  EXPECT_EQ(check.WithoutClimate().size(), 1U);
}

}  // namespace
}  // namespace summaries
