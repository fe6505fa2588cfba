#include "field_checks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace scoring {
namespace {

constexpr std::size_t kMaxNumberLength = 255;

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsTrimmed(char c) { return static_cast<unsigned char>(c) < 33; }

// Skips digits from `i`; returns how many there were.
std::size_t SkipDigits(std::string_view s, std::size_t& i) {
  const std::size_t start = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i - start;
}

bool MatchesNumberGrammar(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissaDigits = SkipDigits(s, i);
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissaDigits += SkipDigits(s, i);
  }
  if (mantissaDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (SkipDigits(s, i) == 0) return false;
  }
  return i == s.size();
}

// For a text that matches the grammar and whose value lies outside the double
// range: true when it is too large (an infinity), false when too small (zero).
// Its decimal order of magnitude decides; the exponent saturates, which does
// not change the sign of the order for a text of at most 255 bytes.
bool IsTooLarge(std::string_view s) {
  constexpr long kSaturation = 1'000'000;
  long order = 0;  // order of the first non-zero digit, before the exponent
  bool seenPoint = false;
  bool seenNonZero = false;
  std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.') {
      seenPoint = true;
    } else if (!seenNonZero) {
      if (s[i] != '0') seenNonZero = true;
      if (seenPoint) --order;
    } else if (!seenPoint) {
      ++order;
    }
  }
  long exponent = 0;
  bool negativeExponent = false;
  if (i < s.size()) {
    ++i;
    if (s[i] == '+' || s[i] == '-') negativeExponent = s[i++] == '-';
    for (; i < s.size(); ++i) exponent = std::min(kSaturation, exponent * 10 + (s[i] - '0'));
  }
  return order + (negativeExponent ? -exponent : exponent) > 0;
}

}  // namespace

NumberFormat NumberFormatFrom(std::string_view decimalSeparator,
                              std::string_view thousandsSeparator) {
  const auto pick = [](std::string_view given, char fallback) {
    return given.empty() || given.size() > 3 ? fallback : given.front();
  };
  const NumberFormat defaults;
  return {pick(decimalSeparator, defaults.decimalSeparator),
          pick(thousandsSeparator, defaults.thousandsSeparator)};
}

std::string GeheelGetal(std::string_view text, const ShowMessage& showInfo) {
  if (std::all_of(text.begin(), text.end(), IsDigit)) return std::string(text);
  showInfo(kMsgIntegersOnly);
  return {};
}

bool IsEmptyText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsTrimmed);
}

ConversionError::ConversionError(std::string_view text)
    : message_("\"" + std::string(text) + "\" is an invalid float") {}

double ConvertNumber(std::string_view text, const NumberFormat& format) {
  const char decimal = format.decimalSeparator;
  const char thousands = format.thousandsSeparator;
  if (thousands != decimal && text.find(thousands) != std::string_view::npos) {
    throw ConversionError(text);
  }
  if (decimal != '.' && text.find('.') != std::string_view::npos) throw ConversionError(text);

  // The first decimal separator reads as "."; bytes are trimmed as they are
  // after that replacement.
  const std::size_t point = decimal == '.' ? std::string_view::npos : text.find(decimal);
  const auto byteAt = [&](std::size_t i) { return i == point ? '.' : text[i]; };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsTrimmed(byteAt(first))) ++first;
  while (last > first && IsTrimmed(byteAt(last - 1))) --last;
  if (last - first > kMaxNumberLength) throw ConversionError(text);

  std::array<char, kMaxNumberLength> buffer{};
  std::string_view number = text.substr(first, last - first);
  if (point != std::string_view::npos) {
    std::copy(number.begin(), number.end(), buffer.begin());
    buffer[point - first] = '.';
    number = std::string_view(buffer.data(), number.size());
  }
  if (!MatchesNumberGrammar(number)) throw ConversionError(text);

  // from_chars takes no leading "+"; the grammar has already been checked.
  const std::string_view unsigned_ = number.front() == '+' ? number.substr(1) : number;
  double value = 0;
  const auto [end, error] =
      std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), value);
  if (end != unsigned_.data() + unsigned_.size()) throw ConversionError(text);
  if (error == std::errc::result_out_of_range) {
    const double magnitude = IsTooLarge(number) ? std::numeric_limits<double>::infinity() : 0.0;
    value = unsigned_.front() == '-' ? -magnitude : magnitude;
  } else if (error != std::errc{}) {
    throw ConversionError(text);
  }
  return value;
}

bool InRange(TScoreVariant variant, Slot slot, float value) {
  return value >= 0 && value <= static_cast<float>(RulesOf(variant).bySlot[slot].upper);
}

}  // namespace scoring
