#include "thin_result.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace summaries {
namespace {

using namespace std::chrono;
using scoring::TScoreVariant;

records::DayScore Row(int station, sys_days date, TScoreVariant variant, std::string score,
             std::string missing = "") {
  records::DayScore row;
  row.station = station;
  row.date = date;
  row.variant = variant;
  row.score = std::move(score);
  row.missing = std::move(missing);
  return row;
}

constexpr sys_days kDay = sys_days{year{2026} / December / 10};

// Days without data and days without data yet are counted apart; a
// variant that grades no day names what is absent on every day; one that
// grades a day says nothing.
TEST(ThinTally, says_each_way_a_station_is_thin_once) {
  ThinTally tally({TScoreVariant::svNMB, TScoreVariant::svZon});
  for (int i = 0; i < 3; ++i) {
    tally.Add(Row(209, kDay + days{i}, TScoreVariant::svNMB, "", "N uur 6 10 14 18; M uur 7-18"));
    tally.Add(Row(209, kDay + days{i}, TScoreVariant::svZon, i == 1 ? "8" : "", "M uur 7-18"));
  }
  for (int i = 3; i < 5; ++i) {
    tally.Add(Row(209, kDay + days{i}, TScoreVariant::svNMB, "", records::kNoData));
    tally.Add(Row(209, kDay + days{i}, TScoreVariant::svZon, "", records::kNoData));
  }
  tally.Add(Row(209, kDay + days{5}, TScoreVariant::svNMB, "", records::kNoDataYet));
  tally.Add(Row(209, kDay + days{5}, TScoreVariant::svZon, "", records::kNoDataYet));
  records::SeriesResult result;
  EXPECT_EQ(tally.Lines(result),
            (std::vector<std::string>{
                "station 209 (IJmond): geen enkele dagwaarde in de NMB-versie: de invoer heeft geen "
                "zicht (M) en geen bewolking (N) (welke stations welke versie kunnen geven: dagwaarde-reeks --stations)",
                "station 209 (IJmond): geen gegevens op 2 dagen (2026-12-13 t/m 2026-12-14)",
                "station 209 (IJmond): nog geen gegevens op 1 dag (2026-12-15)"}));
}

// "?" is no grade: a variant whose every day says "?" or lacks fog graded
// no day, and the fog it never had is said.
TEST(ThinTally, a_question_mark_is_no_grade) {
  ThinTally tally({TScoreVariant::svNMB});
  tally.Add(Row(209, kDay, TScoreVariant::svNMB, "?", "M uur 7-18"));
  tally.Add(Row(209, kDay + days{1}, TScoreVariant::svNMB, "", "M uur 7-18"));
  EXPECT_EQ(tally.Lines(records::SeriesResult{}),
            std::vector<std::string>{
                "station 209 (IJmond): geen enkele dagwaarde in de NMB-versie: de invoer heeft geen "
                "zicht (M) (welke stations welke versie kunnen geven: dagwaarde-reeks --stations)"});
}

// Runs of days are named by their dates, the first three of them, and the
// rest counted.
TEST(DayRuns, names_the_first_three_periods_and_counts_the_rest) {
  records::DayRuns runs;
  for (const int day : {0, 2, 3, 5, 7, 8, 9, 12}) runs.Add(kDay + days{day});
  EXPECT_EQ(runs.Text(),
            "8 dagen (2026-12-10, 2026-12-12 t/m 2026-12-13, 2026-12-15 en nog 2 periodes)");
  records::DayRuns one;
  for (const int day : {0, 2, 4, 6}) one.Add(kDay + days{day});
  EXPECT_EQ(one.Text(), "4 dagen (2026-12-10, 2026-12-12, 2026-12-14 en nog 1 periode)");
}

// A day spoilt by an unusable value is no station that cannot be graded:
// the closing line on unusable values tells of it.
TEST(ThinTally, leaves_unusable_values_to_their_own_line) {
  ThinTally tally({TScoreVariant::svWOL});
  tally.Add(Row(340, kDay, TScoreVariant::svWOL, "", "N uur 8 ongeldig"));
  EXPECT_TRUE(tally.Lines(records::SeriesResult{}).empty());
}

// A window beside the station's data names the days the input has.
TEST(ThinTally, names_the_days_the_input_has_when_the_window_holds_none) {
  ThinTally tally({TScoreVariant::svNMB});
  tally.Add(Row(260, kDay, TScoreVariant::svNMB, "", records::kNoData));
  records::SeriesResult result;
  result.inputSpans[260] = {sys_days{year{2021} / 1 / 1}, sys_days{year{2021} / 12 / 31}};
  EXPECT_EQ(tally.Lines(result),
            std::vector<std::string>{"station 260 (De Bilt): geen gegevens binnen --van en --tot; "
                                     "de invoer heeft van dit station alleen dagen tussen 2021-01-01 en "
                                     "2021-12-31, en --van t/m --tot valt daarbuiten of in een gat"});
}

}  // namespace
}  // namespace summaries
