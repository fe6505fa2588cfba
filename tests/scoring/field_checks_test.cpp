#include "field_checks.h"

#include <gtest/gtest.h>

#include "case_name.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace scoring {
namespace {

using enum TScoreVariant;

const NumberFormat kPointFormat{'.', ','};
const NumberFormat kCommaFormat{',', '.'};
constexpr double kInf = std::numeric_limits<double>::infinity();

struct FilterCase {
  std::string name;
  std::string text;
  std::string expected;
  int messages;

  friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
};

class GeheelGetalFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(GeheelGetalFilter, keeps_digit_texts_and_empties_others_with_one_message) {
  const FilterCase& c = GetParam();
  std::vector<std::string> shown;
  const std::string_view result =
      GeheelGetal(c.text, [&](std::string_view text) { shown.emplace_back(text); });
  EXPECT_EQ(result, c.expected);
  EXPECT_EQ(shown, std::vector<std::string>(static_cast<std::size_t>(c.messages),
                                            std::string(kMsgIntegersOnly)));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GeheelGetalFilter,
    ::testing::Values(FilterCase{"digits_pass", "12", "12", 0},
                      FilterCase{"empty_passes_silently", "", "", 0},
                      FilterCase{"leading_zero_passes", "07", "07", 0},
                      FilterCase{"trailing_letter", "1a", "", 1},
                      FilterCase{"leading_blank", " 5", "", 1},
                      FilterCase{"minus_sign", "-3", "", 1},
                      FilterCase{"decimal_comma", "2,5", "", 1},
                      FilterCase{"many_bad_bytes_one_message", "abc", "", 1},
                      FilterCase{"non_ascii_byte", "\xC2\xBD", "", 1}),
    CaseName{});

TEST(EmptinessTest, trims_bytes_below_33_only_at_the_ends) {
  EXPECT_TRUE(IsEmptyText(""));
  EXPECT_TRUE(IsEmptyText("   "));
  EXPECT_TRUE(IsEmptyText(" \t\r\n\x01\x1F"));
  EXPECT_FALSE(IsEmptyText(" 7 "));
  EXPECT_FALSE(IsEmptyText("!"));
  EXPECT_FALSE(IsEmptyText("\x80"));  // non-ASCII bytes are never blanks
}

struct AcceptCase {
  std::string name;
  NumberFormat format;
  std::string text;
  double expected;

  friend void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }
};

class ConversionAccepts : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(ConversionAccepts, reads_the_whole_text_as_its_value) {
  const AcceptCase& c = GetParam();
  double value = std::nan("");
  ASSERT_NO_THROW(value = ConvertNumber(c.text, c.format));
  EXPECT_EQ(value, c.expected);
  EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConversionAccepts,
    ::testing::Values(
        AcceptCase{"zero", kPointFormat, "0", 0.0},
        AcceptCase{"blanks_around", kPointFormat, " 7 ", 7.0},
        AcceptCase{"control_bytes_around", kPointFormat, "\t3\r\n", 3.0},
        AcceptCase{"plus_sign", kPointFormat, "+5", 5.0},
        AcceptCase{"negative_zero", kPointFormat, "-0", -0.0},
        AcceptCase{"negative", kPointFormat, "-1", -1.0},
        AcceptCase{"leading_zeros", kPointFormat, "007", 7.0},
        AcceptCase{"trailing_point", kPointFormat, "5.", 5.0},
        AcceptCase{"leading_point", kPointFormat, ".5", 0.5},
        AcceptCase{"decimal", kPointFormat, "2.9", 2.9},
        AcceptCase{"exponent", kPointFormat, "1e1", 10.0},
        AcceptCase{"signed_upper_exponent", kPointFormat, "1E+2", 100.0},
        AcceptCase{"negative_exponent", kPointFormat, "25e-2", 0.25},
        AcceptCase{"longest_text", kPointFormat, std::string(254, '0') + "7", 7.0},
        AcceptCase{"overflow_is_infinite", kPointFormat, "1e999", kInf},
        AcceptCase{"negative_overflow", kPointFormat, "-1e999", -kInf},
        AcceptCase{"overflow_from_long_mantissa", kPointFormat,
                   std::string(200, '9') + "e200", kInf},
        AcceptCase{"underflow_is_zero", kPointFormat, "1e-999", 0.0},
        AcceptCase{"underflow_despite_long_integer", kPointFormat,
                   std::string(200, '9') + "e-600", 0.0},
        AcceptCase{"huge_exponent_digits", kPointFormat, "1e00000000000000000000001", 10.0},
        AcceptCase{"comma_decimal", kCommaFormat, "1,5", 1.5},
        AcceptCase{"comma_trailing", kCommaFormat, "5,", 5.0},
        AcceptCase{"comma_leading", kCommaFormat, ",5", 0.5},
        AcceptCase{"comma_with_blanks", kCommaFormat, " 1,5 ", 1.5},
        AcceptCase{"equal_separators", NumberFormat{',', ','}, "1,5", 1.5}),
    CaseName{});

struct RejectCase {
  std::string name;
  NumberFormat format;
  std::string text;

  friend void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }
};

class ConversionRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(ConversionRejects, raises_an_error_naming_the_untrimmed_text) {
  const RejectCase& c = GetParam();
  try {
    (void)ConvertNumber(c.text, c.format);
    FAIL() << "accepted";
  } catch (const ConversionError& e) {
    EXPECT_EQ(e.message(), "\"" + c.text + "\" is an invalid float");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConversionRejects,
    ::testing::Values(
        RejectCase{"empty", kPointFormat, ""},
        RejectCase{"blanks_only", kPointFormat, "  "},
        RejectCase{"lone_point", kPointFormat, "."},
        RejectCase{"lone_plus", kPointFormat, "+"},
        RejectCase{"lone_minus", kPointFormat, "-"},
        RejectCase{"two_signs", kPointFormat, "--1"},
        RejectCase{"exponent_without_mantissa", kPointFormat, "e1"},
        RejectCase{"point_exponent_without_mantissa", kPointFormat, ".e1"},
        RejectCase{"exponent_without_digits", kPointFormat, "1e"},
        RejectCase{"signed_exponent_without_digits", kPointFormat, "1e+"},
        RejectCase{"fractional_exponent", kPointFormat, "1e1.5"},
        RejectCase{"hexadecimal", kPointFormat, "0x10"},
        RejectCase{"pascal_hexadecimal", kPointFormat, "$10"},
        RejectCase{"infinity_word", kPointFormat, "Inf"},
        RejectCase{"infinity_long_word", kPointFormat, "infinity"},
        RejectCase{"nan_word", kPointFormat, "NaN"},
        RejectCase{"inner_blank", kPointFormat, "1 2"},
        RejectCase{"trailing_letter", kPointFormat, "5a"},
        RejectCase{"letter", kPointFormat, "a"},
        RejectCase{"two_points", kPointFormat, "1.2.3"},
        RejectCase{"thousands_comma", kPointFormat, "1,5"},
        RejectCase{"thousands_comma_in_blanks", kPointFormat, "5 ,"},
        RejectCase{"non_ascii_digit", kPointFormat, "\xEF\xBC\x95"},
        RejectCase{"nul_inside", kPointFormat, std::string("1\0" "2", 3)},
        RejectCase{"too_long", kPointFormat, std::string(256, '1')},
        RejectCase{"point_with_comma_decimal", kCommaFormat, "1.5"},
        RejectCase{"lone_comma", kCommaFormat, ","},
        RejectCase{"second_comma", kCommaFormat, "1,5,"},
        RejectCase{"double_comma", kCommaFormat, "1,,5"}),
    CaseName{});

// Short and long mantissas, small and large exponents: the conversion takes
// exact short cuts for some of them, and must round as the library does.
TEST(ConversionValues, agree_with_the_library_on_generated_numbers) {
  std::mt19937 random(20261215);
  const auto digits = [&](int most) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, static_cast<std::size_t>(most))(random), '0');
    for (char& c : text) c = static_cast<char>('0' + random() % 10);
    return text;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string text = (random() % 4 == 0) ? "-" : "";
    text += digits(20);
    if (random() % 2 == 0) text += "." + digits(20);
    if (text.find_first_of("0123456789") == std::string::npos) text += "7";
    if (random() % 3 == 0) text += (random() % 2 == 0 ? "e-" : "e") + digits(2) + "1";

    double expected = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(end, text.data() + text.size()) << text;
    if (error != std::errc{}) continue;
    EXPECT_EQ(ConvertNumber(text, kPointFormat), expected) << text;
  }
}

TEST(ConversionLimit, measures_the_255_bytes_after_trimming) {
  const std::string padded = "  " + std::string(255, '1') + "\t";
  EXPECT_NO_THROW((void)ConvertNumber(padded, kPointFormat));
}

TEST(NumberFormatFromSystem, takes_one_byte_and_falls_back_on_missing_or_long_values) {
  EXPECT_EQ(NumberFormatFrom(",", "."), (NumberFormat{',', '.'}));
  EXPECT_EQ(NumberFormatFrom("", ""), (NumberFormat{'.', ','}));
  EXPECT_EQ(NumberFormatFrom("abcd", ","), (NumberFormat{'.', ','}));
  // A no-break space thousands separator: its first UTF-8 byte stands for it.
  EXPECT_EQ(NumberFormatFrom(",", "\xC2\xA0"), (NumberFormat{',', '\xC2'}));
}

struct RangeCase {
  std::string name;
  TScoreVariant variant;
  Slot slot;
  float value;
  bool inRange;

  friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
};

class RangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeTest, includes_both_limits) {
  const RangeCase& c = GetParam();
  EXPECT_EQ(InRange(c.variant, c.slot, c.value), c.inRange);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, RangeTest,
    ::testing::Values(RangeCase{"zero", svNMB, F1, 0, true},
                      RangeCase{"negative_zero", svNMB, F1, -0.0f, true},
                      RangeCase{"below_zero", svNMB, F2, -1, false},
                      RangeCase{"nmb_cloud_upper", svNMB, F1, 8, true},
                      RangeCase{"nmb_cloud_above", svNMB, F1, 8.01f, false},
                      RangeCase{"nmb_twelve_in_cloud", svNMB, F1, 12, false},
                      RangeCase{"nmb_fog_upper", svNMB, F4, 12, true},
                      RangeCase{"nmb_fog_above", svNMB, F4, 13, false},
                      RangeCase{"wol_rain_minutes_upper", svWOL, F3, 720, true},
                      RangeCase{"wol_rain_minutes_above", svWOL, F3, 721, false},
                      RangeCase{"zon_sunshine_upper", svZon, F1, 99, true},
                      RangeCase{"zon_sunshine_above", svZon, F1, 100, false},
                      RangeCase{"infinity", svWOL, F3, std::numeric_limits<float>::infinity(),
                                false}),
    CaseName{});

}  // namespace
}  // namespace scoring
