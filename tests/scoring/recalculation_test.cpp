#include "recalculation.h"

#include <gtest/gtest.h>

#include "case_name.h"

#include <array>
#include <string>
#include <vector>

namespace scoring {
namespace {

using enum TScoreVariant;

// A panel that behaves like the window (a real change of a field's text runs
// the pass again, and an error escaping that pass is caught around it) and
// logs every operation in order.
class RecordingPanel final : public TScorePanel {
 public:
  RecordingPanel(TScoreState& state, std::array<std::string, 4> fields)
      : state_(state), fields_(std::move(fields)) {}

  std::string FieldText(Slot slot) const override { return fields_[slot]; }

  void SetFieldText(Slot slot, std::string_view text) override {
    if (fields_[slot] == text) return;
    fields_[slot] = text;
    log.push_back("F" + std::to_string(slot + 1) + " := '" + fields_[slot] + "'");
    RunPass();
  }

  void SetResultText(std::string_view text) override {
    result = text;
    log.push_back("result " + result);
  }

  void ShowInfo(std::string_view text) override { log.push_back("info " + std::string(text)); }

  // The change event's handler: one pass, with an escaping error reported.
  void RunPass() {
    try {
      BerekenClick(state_, *this, format);
    } catch (const ConversionError& e) {
      log.push_back("error " + e.message());
    }
  }

  const std::array<std::string, 4>& fields() const { return fields_; }

  NumberFormat format;
  std::vector<std::string> log;
  std::string result = "(unchanged)";

 private:
  TScoreState& state_;
  std::array<std::string, 4> fields_;
};

struct PassCase {
  std::string name;
  TScoreVariant variant;
  std::array<std::string, 4> fields;
  std::vector<std::string> expectedLog;
  std::string expectedResult;

  friend void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }
};

const std::string kOutOfRange = "info Invoer buiten toegestane grenzen";
const std::string kIntegersOnly = "info Alleen gehele getalen";

class Pass : public ::testing::TestWithParam<PassCase> {};

TEST_P(Pass, shows_messages_writes_back_and_sets_the_result_in_order) {
  const PassCase& c = GetParam();
  TScoreState state;
  state.variant = c.variant;
  RecordingPanel panel(state, c.fields);

  panel.RunPass();

  EXPECT_EQ(panel.log, c.expectedLog);
  EXPECT_EQ(panel.result, c.expectedResult);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pass,
    ::testing::Values(
        PassCase{"nmb_worked_example", svNMB, {"6", "4", "3", "0"}, {"result 4"}, "4"},
        PassCase{"nmb_cloud_out_of_range", svNMB, {"9", "0", "0", "0"},
                 {kOutOfRange, "result ?"}, "?"},
        PassCase{"nmb_two_fields_out_of_range_one_message_each", svNMB, {"9", "15", "0", "0"},
                 {kOutOfRange, kOutOfRange, "result ?"}, "?"},
        PassCase{"nmb_letter_empties_the_field_and_keeps_the_result", svNMB,
                 {"0", "a", "0", "0"}, {kIntegersOnly, "F2 := ''"}, "(unchanged)"},
        PassCase{"nmb_nested_pass_repeats_earlier_range_message", svNMB, {"9", "a", "0", "0"},
                 {kOutOfRange, kIntegersOnly, "F2 := ''", kOutOfRange}, "(unchanged)"},
        PassCase{"nmb_blanks_are_not_digits", svNMB, {"0", " ", "0", "0"},
                 {kIntegersOnly, "F2 := ''"}, "(unchanged)"},
        PassCase{"wol_blanks_end_the_pass_silently", svWOL, {"0", " ", "0", "0"}, {},
                 "(unchanged)"},
        PassCase{"empty_field_ends_the_pass_silently", svNMB, {"1", "1", "", "1"}, {},
                 "(unchanged)"},
        PassCase{"range_message_then_empty_field_keeps_the_result", svWOL, {"9", "0", "", "0"},
                 {kOutOfRange}, "(unchanged)"},
        PassCase{"zon_letter_raises_conversion_error", svZon, {"a", "0", "0", "0"},
                 {"error \"a\" is an invalid float"}, "(unchanged)"},
        PassCase{"wol_lone_minus_raises_conversion_error", svWOL, {"0", "-", "0", "0"},
                 {"error \"-\" is an invalid float"}, "(unchanged)"},
        PassCase{"wol_exponent_reads_as_ten_minutes", svWOL, {"0", "0", "1e1", "0"},
                 {"result 9"}, "9"},
        PassCase{"wol_decimal_at_threshold_costs_the_point", svWOL, {"0", "0", "0", "2.9"},
                 {"result 8"}, "8"},
        PassCase{"wol_negative_zero_is_in_range", svWOL, {"-0", "0", "0", "0"}, {"result 10"},
                 "10"},
        PassCase{"zon_defaults_score_ten", svZon, {"99", "0", "0", "0"}, {"result 10"}, "10"},
        PassCase{"zon_no_sunshine_scores_seven", svZon, {"0", "1", "0", "0"}, {"result 7"},
                 "7"}),
    CaseName{});

TEST(PassSequence, a_later_pass_clears_the_out_of_range_flag) {
  TScoreState state;
  RecordingPanel panel(state, {"9", "0", "0", "0"});
  panel.RunPass();
  panel.SetFieldText(F1, "1");
  EXPECT_EQ(panel.log, (std::vector<std::string>{kOutOfRange, "result ?", "F1 := '1'",
                                                 "result 9"}));
  EXPECT_FALSE(state.error);
  EXPECT_EQ(state.counter, 9);
}

TEST(PassSequence, uses_the_callers_decimal_separator) {
  TScoreState state;
  state.variant = svWOL;
  RecordingPanel panel(state, {"0", "0", "0", "2,9"});
  panel.format = NumberFormat{',', '.'};
  panel.RunPass();
  EXPECT_EQ(panel.result, "8");
  EXPECT_EQ(state.values[F4], 2.9f);
}

TEST(PassSequence, a_conversion_error_keeps_the_values_converted_before_it) {
  TScoreState state;
  state.variant = svWOL;
  state.counter = 3;
  RecordingPanel panel(state, {"5", "x", "0", "0"});
  panel.RunPass();
  EXPECT_EQ(state.values[F1], 5.0f);
  EXPECT_EQ(state.counter, 3);
  EXPECT_EQ(panel.fields()[F2], "x");
}

}  // namespace
}  // namespace scoring
