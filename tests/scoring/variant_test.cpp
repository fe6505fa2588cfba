/*
 * Checks the scoring rules of the three variants from the thresholds up to the finished grade. Two
 * parameterised tables drive most of it: one moves a single slot away from values that cost
 * nothing and compares both Score and Costs, the other feeds all four slots at once and compares
 * only the floored score. The remaining tests cover the unfloored costs, the text of a result and
 * the rules each variant carries. A changed threshold therefore shows up in the staircase table
 * first, and may also shift the whole scores.
 */
#include "variant.h"

#include <gtest/gtest.h>

#include "case_name.h"

#include <string>
#include <vector>

namespace scoring {
namespace {

using enum TScoreVariant;

// Values that cost nothing, so one slot can be looked at on its own.
FieldValues NeutralValues(TScoreVariant variant) {
  // Zero sunshine is the dearest value for svZon, three points, so its first slot needs 99 to be
  // free; in the other variants zero is free everywhere.
  return variant == svZon ? FieldValues{99, 0, 0, 0} : FieldValues{0, 0, 0, 0};
}

// A field value as typed and the points it costs in its slot. Float literals
// are the typed decimal rounded to single precision, as a field value is:
// a typed 2.9 lies above the 2.9 threshold, a typed 0.9 below 0.9.
struct Step {
  float value;
  int pointsOff;
};

struct StaircaseCase {
  std::string name;
  TScoreVariant variant;
  Slot slot;
  std::vector<Step> steps;

  // GoogleTest finds this by argument-dependent lookup and prints the name for a failing row
  // instead of its raw bytes.
  friend void PrintTo(const StaircaseCase& c, std::ostream* os) { *os << c.name; }
};

class DeductionStaircase : public ::testing::TestWithParam<StaircaseCase> {};

TEST_P(DeductionStaircase, each_value_costs_the_points_of_the_thresholds_it_passes) {
  const StaircaseCase& c = GetParam();
  for (const Step& step : c.steps) {
    FieldValues values = NeutralValues(c.variant);
    values[c.slot] = step.value;
    // With the other slots free, at most 4 points come off, so the score stays at 6 or above and
    // the floor at one cannot hide a wrong cost.
    EXPECT_EQ(Score(c.variant, values), 10 - step.pointsOff) << "value " << step.value;
    // Starts at zero in every slot, so the comparison also fails when a neutral slot costs
    // something.
    FieldCosts expected{};
    expected[c.slot] = step.pointsOff;
    EXPECT_EQ(Costs(c.variant, values), expected) << "value " << step.value;
  }
}

// Values stand in pairs on either side of a step: 2.1 is free and 2.2 costs one. The closing 12
// shows that the cost stops rising.
const std::vector<Step> kWindSteps = {
    {0, 0}, {2.1f, 0}, {2.2f, 1}, {3.1f, 1}, {3.2f, 2}, {5.1f, 2}, {5.2f, 3}, {12, 3}};
const std::vector<Step> kRainHourSteps = {{0.9f, 0}, {1, 1}, {2.8f, 1}, {2.9f, 2}, {6.8f, 2},
                                          {6.9f, 3}, {10.9f, 3}, {11, 4}, {12, 4}};
const std::vector<Step> kFogHourSteps = {{1.9f, 0}, {2, 1}, {5.8f, 1}, {5.9f, 2}, {12, 2}};

// The sunshine rows run downwards, because there less costs more: 87 is free, 86.9 costs one.
// svWOL shares only the wind steps with the others.
INSTANTIATE_TEST_SUITE_P(
    AllVariants, DeductionStaircase,
    ::testing::Values(
        StaircaseCase{"nmb_cloud", svNMB, F1,
                      {{0, 0}, {0.5f, 0}, {0.6f, 1}, {1, 1}, {4.5f, 1}, {4.6f, 2}, {5, 2},
                       {7.5f, 2}, {7.6f, 3}, {8, 3}}},
        StaircaseCase{"nmb_wind", svNMB, F2, kWindSteps},
        StaircaseCase{"nmb_rain_hours", svNMB, F3, kRainHourSteps},
        StaircaseCase{"nmb_fog", svNMB, F4, kFogHourSteps},
        StaircaseCase{"wol_cloud", svWOL, F1,
                      {{0, 0}, {0.3f, 0}, {0.4f, 1}, {1, 1}, {5, 1}, {5.3f, 1}, {5.4f, 2},
                       {7.3f, 2}, {7.4f, 3}, {8, 3}}},
        StaircaseCase{"wol_wind", svWOL, F2, kWindSteps},
        StaircaseCase{"wol_rain_minutes", svWOL, F3,
                      {{9.9f, 0}, {10, 1}, {89.8f, 1}, {89.9f, 2}, {90, 2}, {299.9f, 2},
                       {300, 3}, {499.9f, 3}, {500, 4}, {720, 4}}},
        StaircaseCase{"wol_fog", svWOL, F4, {{0.9f, 0}, {1, 1}, {2.8f, 1}, {2.9f, 2}, {12, 2}}},
        StaircaseCase{"zon_sunshine", svZon, F1,
                      {{99, 0}, {87, 0}, {86.9f, 1}, {86, 1}, {43, 1}, {42, 2}, {9, 2},
                       {8.9f, 3}, {8, 3}, {0, 3}}},
        StaircaseCase{"zon_wind", svZon, F2, kWindSteps},
        StaircaseCase{"zon_rain_hours", svZon, F3, kRainHourSteps},
        StaircaseCase{"zon_fog", svZon, F4, kFogHourSteps}),
    CaseName{});

struct ScoreCase {
  std::string name;
  TScoreVariant variant;
  FieldValues values;
  int expected;

  friend void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }
};

class WholeScore : public ::testing::TestWithParam<ScoreCase> {};

// The worked example {6, 4, 3, 0} loses 2 for each of the first three slots and nothing for the
// last: 10 - 6 = 4.
TEST_P(WholeScore, adds_up_the_rows_of_all_slots_and_floors_at_one) {
  const ScoreCase& c = GetParam();
  EXPECT_EQ(Score(c.variant, c.values), c.expected);
}

// The floor is tried at its edge and beyond: {8, 6, 12, 0} costs 3 + 3 + 4 = 10, leaving exactly
// 0, and the worst inputs cost 12, leaving -2; both must show 1.
INSTANTIATE_TEST_SUITE_P(
    Examples, WholeScore,
    ::testing::Values(ScoreCase{"nmb_all_zero_is_ten", svNMB, {0, 0, 0, 0}, 10},
                      ScoreCase{"wol_all_zero_is_ten", svWOL, {0, 0, 0, 0}, 10},
                      ScoreCase{"zon_no_sunshine_is_seven", svZon, {0, 0, 0, 0}, 7},
                      ScoreCase{"zon_full_sunshine_is_ten", svZon, {99, 0, 0, 0}, 10},
                      ScoreCase{"nmb_worked_example", svNMB, {6, 4, 3, 0}, 4},
                      ScoreCase{"nmb_eight_points_off_leaves_two", svNMB, {8, 6, 4, 0}, 2},
                      ScoreCase{"counter_exactly_zero_shows_one", svNMB, {8, 6, 12, 0}, 1},
                      ScoreCase{"nmb_worst_inputs_floor_at_one", svNMB, {8, 12, 12, 12}, 1},
                      ScoreCase{"wol_worst_inputs_floor_at_one", svWOL, {8, 12, 720, 12}, 1},
                      ScoreCase{"zon_worst_inputs_floor_at_one", svZon, {0, 12, 12, 12}, 1},
                      ScoreCase{"nmb_cloud_five_costs_two", svNMB, {5, 0, 0, 0}, 8},
                      ScoreCase{"wol_cloud_five_costs_one", svWOL, {5, 0, 0, 0}, 9}),
    CaseName{});

// What each field cost is not floored: the worst day shows every point.
TEST(Costs, are_not_floored_where_the_score_is) {
  EXPECT_EQ(Costs(svNMB, {8, 12, 12, 12}), (FieldCosts{3, 3, 4, 2}));
  EXPECT_EQ(Costs(svWOL, {8, 12, 720, 12}), (FieldCosts{3, 3, 4, 2}));
  EXPECT_EQ(Costs(svZon, {0, 12, 12, 12}), (FieldCosts{3, 3, 4, 2}));
}

TEST(ResultText, shows_a_question_mark_for_out_of_range_and_plain_digits_otherwise) {
  // The out-of-range flag wins over the grade: the 7 is dropped.
  EXPECT_EQ(ResultText(true, 7), "?");
  EXPECT_EQ(ResultText(false, 1), "1");
  EXPECT_EQ(ResultText(false, 10), "10");
}

TEST(VariantRules, only_the_nmb_variant_takes_integers_only) {
  EXPECT_TRUE(RulesOf(svNMB).integerOnly);
  EXPECT_FALSE(RulesOf(svWOL).integerOnly);
  EXPECT_FALSE(RulesOf(svZon).integerOnly);
}

TEST(VariantRules, cleared_texts_score_ten_in_every_variant) {
  for (TScoreVariant variant : {svNMB, svWOL, svZon}) {
    FieldValues values{};
    for (Slot slot : kSlots) {
      // std::stof throws on text that does not start with a number, so a cleared text must be
      // numeric as well as free of cost.
      values[slot] = std::stof(std::string(RulesOf(variant).bySlot[slot].clearedText));
    }
    EXPECT_EQ(Score(variant, values), 10);
  }
}

}  // namespace
}  // namespace scoring
