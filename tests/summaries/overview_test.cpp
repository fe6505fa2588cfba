/*
 * Feeds made-up day scores to a PeriodOverview one row at a time and compares the finished rows,
 * written as CSV, with literal text. The expected fields are station, variant, period, day rows,
 * scored days, mean, high days, low days, rank and number of periods ranked. In these cases 8 and
 * 9 count as high, 2 and 3 as low, and 4 to 7 as neither. Feeding comes first and Rows() last.
 * Each test has its own overview, so no state passes between them.
 */
#include "overview.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace summaries {
namespace {

using namespace std::chrono;
using scoring::TScoreVariant;

// A row as the CSV writes it, for readable expectations.
std::vector<std::string> Csv(const std::vector<PeriodRow>& rows) {
  // Keeps the order of the rows, so the expectations check the sorting too.
  std::vector<std::string> lines;
  for (const PeriodRow& row : rows) {
    std::string line = PeriodOverview::Csv(row);
    // The row's text ends in one character that the expectations leave out. pop_back needs a
    // non-empty text, so this relies on a row never being written as nothing.
    line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Every day from `first` to `last` of station 260, scored by `score` (an
// empty text: not scored).
void Feed(PeriodOverview& overview, sys_days first, sys_days last,
          const std::function<std::string(sys_days)>& score, int station = 260) {
  // Both ends are included: 1 January to 31 December 2022 gives 365 rows. A day without a score
  // still gets its row, which is how day rows and scored days come to differ.
  for (sys_days day = first; day <= last; day += days{1}) {
    records::DayScore row;
    row.station = station;
    row.date = day;
    row.variant = TScoreVariant::svNMB;
    row.score = score(day);
    overview.Add(row);
  }
}

// The lambda keeps the pointer and makes the string on each call, so the text must outlive it; the
// string literals passed here do.
std::function<std::string(sys_days)> Always(const char* score) {
  return [score](sys_days) { return std::string(score); };
}

TEST(PeriodOverview, a_year_with_too_few_scored_days_is_not_ranked) {
  PeriodOverview overview(PeriodKind::kYear);
  // 2022 all 6; 2023 all 8 but 37 days (more than 10 %) without a score.
  Feed(overview, sys_days{2022y / 1 / 1}, sys_days{2022y / 12 / 31}, Always("6"));
  // 1 January to 6 February is 31 + 6 = 37 days without a score, which leaves 365 - 37 = 328, or
  // 89.9 %, just under the 90 % needed.
  Feed(overview, sys_days{2023y / 1 / 1}, sys_days{2023y / 12 / 31}, [](sys_days day) {
    return day < sys_days{2023y / 2 / 7} ? std::string() : std::string("8");
  });
  // 2023 keeps its mean but has empty rank fields. It is not counted among the ranked years
  // either: 2022 is first of 1, not of 2.
  EXPECT_EQ(Csv(overview.Rows()), (std::vector<std::string>{
                                      "260,nmb,2022,365,365,6.0,0,0,1,1",
                                      "260,nmb,2023,365,328,8.0,328,0,,",
                                  }));
}

TEST(PeriodOverview, a_winter_runs_over_new_year_and_is_named_by_its_january) {
  PeriodOverview overview(PeriodKind::kSeason);
  // December 2023 to February 2024 (a leap year): 31 + 31 + 29 days.
  Feed(overview, sys_days{2023y / 12 / 1}, sys_days{2024y / 2 / 29}, [](sys_days day) {
    // The 31 December days bring 62 and the 60 days of January and February 540, together 602. The
    // two groups also fill the low (31) and high (60) fields.
    return year_month_day{day}.month() == December ? std::string("2") : std::string("9");
  });
  EXPECT_EQ(Csv(overview.Rows()),
            (std::vector<std::string>{"260,nmb,2024-winter,91,91,6.6,60,31,1,1"}));  // 602 / 91
}

TEST(PeriodOverview, equal_means_share_the_better_place) {
  PeriodOverview overview(PeriodKind::kMonth);
  // Junes of three years: 7.5, 7.5 (other days) and 6.0; Julys between.
  const auto june = [](int y) { return sys_days{year{y} / June / 1}; };
  // Three separate spans, with nothing fed from August to May, so each year yields a June and a
  // July row.
  for (int y : {2020, 2021, 2022}) {
    Feed(overview, june(y), sys_days{year{y} / July / 31}, [y](sys_days day) {
      const year_month_day ymd{day};
      if (ymd.month() == July) return std::string("5");
      if (y == 2022) return std::string("6");
      // In 2020 the odd days get a 7, in 2021 the even ones. Either way it is 15 x 7 + 15 x 8 =
      // 225 over 30 days, so the means are equal although the days differ.
      const bool odd = static_cast<unsigned>(ymd.day()) % 2 == (y == 2020 ? 1U : 0U);
      return std::string(odd ? "7" : "8");
    });
  }
  const std::vector<PeriodRow> rows = overview.Rows();
  // Stops the test here when rows are missing, before the indexing below. Rows go by date, so the
  // Junes are at 0, 2 and 4.
  ASSERT_EQ(rows.size(), 6U);
  EXPECT_EQ(Csv(rows)[0], "260,nmb,2020-06,30,30,7.5,15,0,1,3");
  EXPECT_EQ(Csv(rows)[2], "260,nmb,2021-06,30,30,7.5,15,0,1,3");
  // Two Junes share place 1, so the next is 3 and place 2 stays empty.
  EXPECT_EQ(Csv(rows)[4], "260,nmb,2022-06,30,30,6.0,0,0,3,3");
  EXPECT_EQ(Csv(rows)[5], "260,nmb,2022-07,31,31,5.0,0,0,1,3");  // Julys ranked among Julys
}

TEST(PeriodOverview, a_period_with_days_missing_from_the_rows_is_counted_by_its_rows_and_not_ranked) {
  // Rows from 15 June: June has 16 day rows.
  PeriodOverview overview(PeriodKind::kMonth);
  // The 16 June rows all have a score, so measured by its rows June would be complete. It still
  // gets no rank, so completeness is held against the 30 days of the calendar month.
  Feed(overview, sys_days{2024y / 6 / 15}, sys_days{2024y / 7 / 31}, Always("4"));
  EXPECT_EQ(Csv(overview.Rows()), (std::vector<std::string>{
                                      "260,nmb,2024-06,16,16,4.0,0,0,,",
                                      "260,nmb,2024-07,31,31,4.0,0,0,1,1",
                                  }));
}

// A month of 30 day rows of which `scored` have a score: ranked from 90 %,
// 27 days, on.
class CompleteAtNinetyPercent : public testing::TestWithParam<std::pair<int, bool>> {};

// 26 of 30 is 86.7 % and gets no rank; 27 of 30 is exactly 90 % and does, so the limit itself is
// included.
TEST_P(CompleteAtNinetyPercent, ranks_a_month_with_enough_scored_days) {
  const int scored = GetParam().first;
  const bool ranked = GetParam().second;
  PeriodOverview overview(PeriodKind::kMonth);
  Feed(overview, sys_days{2024y / 6 / 1}, sys_days{2024y / 6 / 30}, [scored](sys_days day) {
    // The first `scored` days of the month get a 6 and the rest an empty score, so all 30 rows
    // exist in each case.
    return static_cast<int>(static_cast<unsigned>(year_month_day{day}.day())) <= scored
               ? std::string("6")
               : std::string();
  });
  EXPECT_EQ(overview.Rows().front().rank.has_value(), ranked);
}

INSTANTIATE_TEST_SUITE_P(Edge, CompleteAtNinetyPercent,
                         testing::Values(std::pair{26, false}, std::pair{27, true},
                                         std::pair{30, true}),
                         [](const auto& row) { return std::to_string(row.param.first) + "_of_30"; });

TEST(PeriodOverview, means_round_halves_up_and_ranks_follow_the_unrounded_mean) {
  // Two Junes whose means both show as 6.5: 6.4667 (14 x 7 + 16 x 6 = 194 /
  // 30) and 6.5 (15 x 7 + 15 x 6). Truncating would show 6.4 for the first;
  // ranking on the shown mean would tie them. Of different ranks, both get
  // their second decimal, as the picture shows them; equal means keep one
  // (equal_means_share_the_better_place).
  PeriodOverview overview(PeriodKind::kMonth);
  for (int y : {2020, 2021}) {
    // One 7 more or less moves the sum by 1: 194 in 2020 against 195 in 2021.
    const int sevens = y == 2020 ? 14 : 15;
    Feed(overview, sys_days{year{y} / June / 1}, sys_days{year{y} / June / 30},
         [sevens](sys_days day) {
           return std::string(static_cast<int>(static_cast<unsigned>(year_month_day{day}.day())) <= sevens
                                  ? "7"
                                  : "6");
         });
  }
  EXPECT_EQ(Csv(overview.Rows()), (std::vector<std::string>{
                                      "260,nmb,2020-06,30,30,6.47,0,0,2,2",
                                      "260,nmb,2021-06,30,30,6.50,0,0,1,2",
                                  }));
}

TEST(PeriodOverview, means_round_to_one_decimal_and_question_marks_are_not_scores) {
  PeriodOverview overview(PeriodKind::kYear);
  // Counts the calls, so the lambda relies on Feed asking for each day once and in order.
  int n = 0;
  // 7, 7, 8, ?, then 7s: 365 days, 364 scored.
  Feed(overview, sys_days{2021y / 1 / 1}, sys_days{2021y / 12 / 31}, [&n](sys_days) {
    ++n;
    return std::string(n == 3 ? "8" : n == 4 ? "?" : "7");
  });
  // 2548 + 1 = 2549 over 364 = 7.0027...
  EXPECT_EQ(Csv(overview.Rows()), (std::vector<std::string>{"260,nmb,2021,365,364,7.0,1,0,1,1"}));
  // Two days, 7 and 8, make exactly 7.5, which needs no rounding. With 2 of 365 days the year
  // stays unranked.
  PeriodOverview halves(PeriodKind::kYear);
  Feed(halves, sys_days{2021y / 1 / 1}, sys_days{2021y / 1 / 2},
       [](sys_days day) { return std::string(day == sys_days{2021y / 1 / 1} ? "7" : "8"); });
  EXPECT_EQ(Csv(halves.Rows()).front(), "260,nmb,2021,2,2,7.5,1,0,,");
}

TEST(PeriodOverview, stations_and_variants_come_in_order_each_with_its_own_span) {
  PeriodOverview overview(PeriodKind::kYear);
  // Station 380 is fed before 260 yet comes out after it, so the order is by station and not by
  // arrival. Its two days do not borrow completeness from the full year of 260.
  Feed(overview, sys_days{2024y / 12 / 30}, sys_days{2024y / 12 / 31}, Always("3"), 380);
  Feed(overview, sys_days{2024y / 1 / 1}, sys_days{2024y / 12 / 31}, Always("9"), 260);
  EXPECT_EQ(Csv(overview.Rows()), (std::vector<std::string>{
                                      "260,nmb,2024,366,366,9.0,366,0,1,1",
                                      "380,nmb,2024,2,2,3.0,0,2,,",
                                  }));
}

}  // namespace
}  // namespace summaries
