/*
 * Pins down how one station day becomes four field texts, a note on missing input and a score, for
 * the variants svNMB, svWOL and svZon. The table-driven day cases start from the calm clear day,
 * apply one change and run DeriveFields, so a text other than "0" comes from that change. The
 * texts come in a fixed order: cloud or sunshine, wind, precipitation, fog. The helpers behind
 * those texts (Beaufort classes, rounding, scoring and the naming of lacked quantities) are tested
 * directly with literal inputs.
 */
#include "derivation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "case_name.h"
#include "day_fixture.h"

namespace records {
namespace {

using scoring::TScoreVariant;
using enum scoring::TScoreVariant;

// Longitude comes first, then latitude. The expected sunshine percentages depend on these
// coordinates through the day length, so moving the station changes them.
const StationInfo kDeBilt{5.180, 52.100, "De Bilt"};

struct BeaufortCase {
  std::string name;
  // Whole tenths, so a mean is rounded before it is classed: 33.33 becomes 33 and is force 2,
  // while 33.67 becomes 34 and is force 3.
  std::int64_t speed;  // 0.1 m/s
  int force;
};

// Adds no state of its own; it ties the case type to the test body and to the table of class ends
// below.
class BeaufortTest : public testing::TestWithParam<BeaufortCase> {};

TEST_P(BeaufortTest, maps_the_speed_to_its_force) {
  EXPECT_EQ(Beaufort(GetParam().speed), GetParam().force);
}

// Both ends of every class.
INSTANTIATE_TEST_SUITE_P(
    ClassEnds, BeaufortTest,
    testing::Values(BeaufortCase{"calm_from", 0, 0}, BeaufortCase{"calm_to", 2, 0},
                    BeaufortCase{"b1_from", 3, 1}, BeaufortCase{"b1_to", 15, 1},
                    BeaufortCase{"b2_from", 16, 2}, BeaufortCase{"b2_to", 33, 2},
                    BeaufortCase{"b3_from", 34, 3}, BeaufortCase{"b3_to", 54, 3},
                    BeaufortCase{"b4_from", 55, 4}, BeaufortCase{"b4_to", 79, 4},
                    BeaufortCase{"b5_from", 80, 5}, BeaufortCase{"b5_to", 107, 5},
                    BeaufortCase{"b6_from", 108, 6}, BeaufortCase{"b6_to", 138, 6},
                    BeaufortCase{"b7_from", 139, 7}, BeaufortCase{"b7_to", 171, 7},
                    BeaufortCase{"b8_from", 172, 8}, BeaufortCase{"b8_to", 207, 8},
                    BeaufortCase{"b9_from", 208, 9}, BeaufortCase{"b9_to", 244, 9},
                    BeaufortCase{"b10_from", 245, 10}, BeaufortCase{"b10_to", 284, 10},
                    BeaufortCase{"b11_from", 285, 11}, BeaufortCase{"b11_to", 326, 11},
                    BeaufortCase{"b12_from", 327, 12}, BeaufortCase{"b12_far", 900, 12}),
    CaseName{});

// One day, changed from calm and clear, and the four texts and missing
// values each variant derives from it.
struct DayCase {
  std::string name;
  TScoreVariant variant;
  // Runs on a fresh day in each test, so cases cannot affect one another. Within one change the
  // order counts: a later Set overwrites an earlier one, as where hours 7 to 9 get 33 and hour 9
  // then gets 35.
  std::function<void(StationDay&)> change;
  // In order: cloud cover (sunshine percentage for svZon), wind force, precipitation (blocks, or
  // minutes for svWOL) and fog blocks. An empty text means the field could not be derived, which
  // differs from "0".
  std::array<std::string, 4> texts;
  // Parts follow the order of the fields and are joined by "; ". Two neighbouring hours stay
  // apart, as in "8 9", while three or more become a range, as in "7-9". Unusable values get a
  // part of their own ending in "ongeldig". The default fits cases where nothing needed is
  // lacking.
  std::string missing = "";
  // Points at a constant that lives as long as the program, so the stored cases can keep the
  // address. Null stands for a station without known coordinates; the message then takes its
  // number, 260, from the day itself.
  const StationInfo* station = &kDeBilt;
};

// Shared by the four tables below, whose prefixes must differ because they all instantiate this
// one suite.
class DeriveTest : public testing::TestWithParam<DayCase> {};

TEST_P(DeriveTest, derives_the_field_texts) {
  StationDay day = CalmClearDay();
  GetParam().change(day);
  // The station may be null here; only the sunshine field is shown to suffer from that.
  const DayFields fields = DeriveFields(GetParam().variant, day, GetParam().station);
  EXPECT_EQ(fields.texts, GetParam().texts);
  EXPECT_EQ(fields.missing, GetParam().missing);
}

// For svNMB the twelve daytime blocks are hours 7 to 18, which give ten windows of three, from 7-9
// to 16-18. Cloud cover reads hour 6 as well, outside that range.
INSTANTIATE_TEST_SUITE_P(
    Nmb, DeriveTest,
    testing::Values(
        DayCase{"calm_clear_day", svNMB, [](StationDay&) {}, {"0", "0", "0", "0"}},
        // Cloud cover: the mean of 6, 10, 14, 18 UT; halves round up.
        DayCase{"cloud_mean_of_synoptic_hours_half_rounds_up", svNMB,
                [](StationDay& d) { Set(d, N, {6, 10}, 1); }, {"1", "0", "0", "0"}},  // 2/4
        DayCase{"cloud_mean_below_half_rounds_down", svNMB,
                [](StationDay& d) { Set(d, N, {6}, 1); }, {"0", "0", "0", "0"}},  // 1/4
        DayCase{"cloud_ignores_other_hours", svNMB,
                [](StationDay& d) { Set(d, N, {7, 8, 9, 11, 12, 13, 15}, 8); }, {"0", "0", "0", "0"}},
        DayCase{"sky_invisible_counts_as_eight", svNMB,
                [](StationDay& d) { Set(d, N, {6, 10, 14, 18}, 9); }, {"8", "0", "0", "0"}},
        // Wind: the highest mean of three consecutive daytime blocks.
        DayCase{"highest_of_the_ten_means", svNMB,
                [](StationDay& d) { Set(d, FH, {16, 17}, 50); Set(d, FH, {18}, 54); },
                {"0", "3", "0", "0"}},  // 154/3 = 51.3 -> 51: Bft 3
        DayCase{"three_block_mean_at_a_class_boundary", svNMB,
                [](StationDay& d) { Set(d, FH, {7, 8, 9}, 33); Set(d, FH, {9}, 35); },
                {"0", "3", "0", "0"}},  // 101/3 = 33.67 -> 34: Bft 3
        DayCase{"three_block_mean_just_below_boundary", svNMB,
                [](StationDay& d) { Set(d, FH, {7, 8}, 33); Set(d, FH, {9}, 34); },
                {"0", "2", "0", "0"}},  // 100/3 = 33.33 -> 33: Bft 2
        DayCase{"one_strong_hour_counts_a_third", svNMB,
                [](StationDay& d) { Set(d, FH, {12}, 150); }, {"0", "3", "0", "0"}},  // 50: Bft 3
        DayCase{"wind_outside_daytime_ignored", svNMB,
                [](StationDay& d) { Set(d, FH, {5, 6, 19, 20}, 300); }, {"0", "0", "0", "0"}},
        // Precipitation: DR above 0, or RH not 0 where DR is missing.
        DayCase{"blocks_with_precipitation_duration", svNMB,
                [](StationDay& d) { Set(d, DR, {7, 12, 18}, 1); Set(d, DR, {6, 19}, 10); },
                {"0", "0", "3", "0"}},
        DayCase{"rain_amount_stands_in_for_missing_duration", svNMB,
                [](StationDay& d) {
                  // Hour 10 loses its duration too, but its amount stays 0 from the calm day, so
                  // it counts as dry. Hours 8 and 9 have amounts other than 0, which gives 2
                  // blocks.
                  Set(d, DR, {8, 9, 10}, std::nullopt);
                  Set(d, RH, {8}, -1);  // less than 0.05 mm: not 0
                  Set(d, RH, {9}, 3);
                },
                {"0", "0", "2", "0"}},
        DayCase{"amount_ignored_where_duration_given", svNMB,
                [](StationDay& d) { Set(d, RH, {8}, 20); }, {"0", "0", "0", "0"}},
        DayCase{"duration_and_amount_both_missing", svNMB,
                [](StationDay& d) { Set(d, DR, {8, 9}, std::nullopt); Set(d, RH, {8, 9}, std::nullopt); },
                {"0", "0", "", "0"}, "DR en RH uur 8 9"},
        DayCase{"fog_blocks_counted_in_daytime_only", svNMB,
                [](StationDay& d) { Set(d, M, {5, 6, 7, 8, 19}, 1); }, {"0", "0", "0", "2"}},
        DayCase{"missing_values_name_their_hours", svNMB,
                [](StationDay& d) {
                  Set(d, N, {6, 10}, std::nullopt);
                  // One gap is enough to empty the wind text, even though windows such as 12-14
                  // are still complete: the highest mean could lie in a window that cannot be
                  // computed.
                  Set(d, FH, {7, 8, 9, 11}, std::nullopt);
                  Set(d, M, {18}, std::nullopt);
                },
                {"", "", "0", ""}, "N uur 6 10; FH uur 7-9 11; M uur 18"},
        DayCase{"missing_hour_lines_leave_every_value_missing", svNMB,
                [](StationDay& d) { DropLines(d, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}); },
                {"", "", "", ""}, "N uur 6 10; FH uur 7-12; DR en RH uur 7-12; M uur 7-12"},
        DayCase{"night_gaps_do_not_matter", svNMB,
                [](StationDay& d) { DropLines(d, {1, 2, 3, 4, 5, 19, 20, 24}); },
                {"0", "0", "0", "0"}}),
    CaseName{});

// A value the file has but that is unusable leaves the fields that need it
// empty, said apart from missing ones; the fields that do not need it are
// derived as ever.
INSTANTIATE_TEST_SUITE_P(
    Unusable, DeriveTest,
    testing::Values(
        DayCase{"unusable_cloud_cover_at_a_synoptic_hour", svNMB,
                [](StationDay& d) { Set(d, N, {14}, kUnusable); Set(d, N, {10}, std::nullopt); },
                {"", "0", "0", "0"}, "N uur 10; N uur 14 ongeldig"},
        DayCase{"unusable_value_at_an_hour_no_field_reads", svNMB,
                [](StationDay& d) { Set(d, N, {8}, kUnusable); Set(d, FH, {3}, kUnusable); },
                {"0", "0", "0", "0"}},
        DayCase{"the_same_hour_spoils_weer_onlines_daytime_mean", svWOL,
                [](StationDay& d) { Set(d, N, {8}, kUnusable); }, {"", "0", "0", "0"},
                "N uur 8 ongeldig"},
        DayCase{"unusable_duration_is_not_replaced_by_the_amount", svNMB,
                [](StationDay& d) { Set(d, DR, {9}, kUnusable); Set(d, RH, {9}, 5); },
                {"0", "0", "", "0"}, "DR uur 9 ongeldig"},
        DayCase{"unusable_amount_where_duration_is_missing", svZon,
                [](StationDay& d) { Set(d, SQ, kAllDaytime, 10); Set(d, DR, {9}, std::nullopt); Set(d, RH, {9}, kUnusable); },
                {"72", "0", "", "0"}, "RH uur 9 ongeldig"},
        DayCase{"unusable_wind_fog_and_sunshine", svZon,
                [](StationDay& d) {
                  Set(d, FH, {7, 8, 9}, kUnusable);
                  Set(d, M, {18}, kUnusable);
                  // Hour 23 lies outside the daytime blocks but still empties the sunshine text,
                  // because sunshine is summed over the whole day. Its part comes first in the
                  // note since sunshine is the first field.
                  Set(d, SQ, {23}, kUnusable);
                },
                {"", "", "0", ""}, "SQ uur 23 ongeldig; FH uur 7-9 ongeldig; M uur 18 ongeldig"}),
    CaseName{});

// For svWOL cloud cover is averaged over the twelve daytime blocks and wind is the highest single
// hour, with no three-block mean. Durations are in tenths of an hour, 6 minutes each: 10 + 1
// tenths give 66 minutes, and twelve full hours give 720. An amount cannot yield minutes, so a
// missing duration empties the field and the note names DR alone.
INSTANTIATE_TEST_SUITE_P(
    WeerOnline, DeriveTest,
    testing::Values(
        DayCase{"cloud_mean_over_twelve_daytime_blocks", svWOL,
                [](StationDay& d) { Set(d, N, {7, 8, 9, 10, 11, 12}, 1); Set(d, N, {6, 19}, 8); },
                {"1", "0", "0", "0"}},  // 6/12 = 0.5 rounds up
        DayCase{"cloud_mean_just_below_half", svWOL,
                [](StationDay& d) { Set(d, N, {7, 8, 9, 10, 11}, 1); }, {"0", "0", "0", "0"}},
        DayCase{"cloud_nine_counts_as_eight", svWOL,
                [](StationDay& d) { Set(d, N, kAllDaytime, 9); }, {"8", "0", "0", "0"}},
        DayCase{"highest_hourly_wind", svWOL,
                [](StationDay& d) { Set(d, FH, {12}, 139); Set(d, FH, {19}, 400); },
                {"0", "7", "0", "0"}},
        DayCase{"precipitation_minutes_from_duration", svWOL,
                [](StationDay& d) { Set(d, DR, {7}, 10); Set(d, DR, {18}, 1); Set(d, DR, {6}, 10); },
                {"0", "0", "66", "0"}},
        DayCase{"every_daytime_block_wet_gives_720_minutes", svWOL,
                [](StationDay& d) { Set(d, DR, kAllDaytime, 10); }, {"0", "0", "720", "0"}},
        DayCase{"amount_does_not_stand_in_for_minutes", svWOL,
                [](StationDay& d) { Set(d, DR, {9}, std::nullopt); Set(d, RH, {9}, 5); },
                {"0", "0", "", "0"}, "DR uur 9"}),
    CaseName{});

// For svZon the first text is the day's sunshine as a percentage of the day length: 12 hours of
// 16.7 give 72 and 6 hours give 36. A value of -1 adds nothing. Twenty-four hours of sun would
// give about 144, which the cap turns into 99. Without coordinates there is no day length, so the
// text stays empty even when the sunshine is 0.
INSTANTIATE_TEST_SUITE_P(
    Zonneschijn, DeriveTest,
    testing::Values(
        // 21 June 2024 at De Bilt: a day of about 16.7 hours.
        DayCase{"sunshine_share_of_day_length", svZon,
                [](StationDay& d) { Set(d, SQ, kAllDaytime, 10); }, {"72", "0", "0", "0"}},
        DayCase{"less_than_a_twentieth_counts_as_none", svZon,
                [](StationDay& d) { Set(d, SQ, kAllDaytime, -1); }, {"0", "0", "0", "0"}},
        DayCase{"capped_at_99", svZon,
                [](StationDay& d) { for (HourValues& h : d.hours) h[SQ] = 10; }, {"99", "0", "0", "0"}},
        DayCase{"night_hours_count_too", svZon,
                [](StationDay& d) { Set(d, SQ, {4, 5, 6, 19, 20, 21}, 10); }, {"36", "0", "0", "0"}},
        DayCase{"missing_sunshine_hour", svZon,
                [](StationDay& d) { Set(d, SQ, {3}, std::nullopt); }, {"", "0", "0", "0"}, "SQ uur 3"},
        DayCase{"no_coordinates", svZon, [](StationDay&) {}, {"", "0", "0", "0"},
                "coördinaten van station 260", nullptr}),
    CaseName{});

// Keeps three outcomes apart: a grade, "?" when a text is out of range, such as cloud cover 9
// where 8 is the highest, and an empty result when a text is empty. The 12 and 720 are the most
// that twelve daytime blocks can yield.
TEST(ScoreText, scores_what_typing_the_texts_would_show) {
  EXPECT_EQ(ScoreText(svNMB, {"6", "4", "3", "0"}), "4");
  EXPECT_EQ(ScoreText(svNMB, {"8", "12", "12", "12"}), "1");
  EXPECT_EQ(ScoreText(svWOL, {"0", "0", "720", "0"}), "6");
  EXPECT_EQ(ScoreText(svZon, {"0", "0", "0", "0"}), "7");
  EXPECT_EQ(ScoreText(svZon, {"99", "0", "0", "0"}), "10");
  EXPECT_EQ(ScoreText(svNMB, {"9", "0", "0", "0"}), "?");  // out of range
  EXPECT_EQ(ScoreText(svNMB, {"0", "", "0", "0"}), "");
}

// What members without a grade lack, as a reader names it: each once,
// in the order met; DR and RH are both precipitation; a note stays.
TEST(LackedQuantities, names_each_quantity_once_in_the_order_met) {
  // Seven parts give six names, because "RH uur 7" repeats the precipitation already met in "DR en
  // RH uur 5". Hours and "ongeldig" are dropped. The input has the same form as the missing note
  // of the derived fields, so a change to that wording must be made here too.
  EXPECT_EQ(LackedQuantities("M uur 1-24; DR en RH uur 5; FH uur 3 ongeldig; RH uur 7; N uur 2; "
                             "SQ uur 4; daglengte (de zon komt niet op)"),
            (std::vector<std::string>{"zicht", "neerslag", "wind", "bewolking", "zonneschijn",
                                      "daglengte (de zon komt niet op)"}));
  // No note gives an empty list, not a list holding one empty name.
  EXPECT_EQ(LackedQuantities(""), std::vector<std::string>{});
}

TEST(RoundHalfUp, rounds_halves_up_for_either_sign) {
  EXPECT_EQ(RoundHalfUp(2, 4), 1);
  EXPECT_EQ(RoundHalfUp(1, 4), 0);
  EXPECT_EQ(RoundHalfUp(3, 4), 1);
  EXPECT_EQ(RoundHalfUp(5, 2), 3);
  // The tie -2.5 goes up to -2; rounding halves away from zero would give -3.
  EXPECT_EQ(RoundHalfUp(-5, 2), -2);
  // Guards against integer division that truncates towards zero: -7/4 is -1.75 and must become -2,
  // but (2 * -7 + 4) / 8 = -10 / 8 would truncate to -1.
  EXPECT_EQ(RoundHalfUp(-7, 4), -2);
}

}  // namespace
}  // namespace records
