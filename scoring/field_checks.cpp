#include "field_checks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace scoring {
namespace {

constexpr std::size_t kMaxNumberLength = 255;

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsTrimmed(char c) { return static_cast<unsigned char>(c) < 33; }

// What a text that matches the number grammar says: its first kExactDigits
// significant digits and the power of ten that scales them, so that
// value = (-1)^negative * digits * 10^exponent, exactly while there are no
// more significant digits than that, and truncated otherwise.
struct DecimalParts {
  bool negative = false;
  std::uint64_t digits = 0;
  int significantDigits = 0;
  long exponent = 0;
};

// Up to 15 decimal digits are an exact double, and so are the powers of ten
// up to 1e22: one multiplication or division of the two is then correctly
// rounded (Clinger's fast path).
constexpr int kExactDigits = 15;
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Matches the whole text against the number grammar, collecting its parts.
// The parts live in locals and are stored once at the end: written through
// the reference, each char read could alias them and cost a store per digit.
bool ParseNumber(std::string_view s, DecimalParts& parts) {
  const char* p = s.data();
  const char* const end = p + s.size();
  bool negative = false;
  std::uint64_t digits = 0;
  int significant = 0;
  long exponent = 0;
  const auto takeDigits = [&](bool fraction) {
    const char* const start = p;
    for (; p != end && IsDigit(*p); ++p) {
      if (significant == 0 && *p == '0') {
        if (fraction) --exponent;
        continue;
      }
      if (++significant > kExactDigits) {
        if (!fraction) ++exponent;
        continue;
      }
      digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
      if (fraction) --exponent;
    }
    return p - start;
  };

  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  auto mantissaDigits = takeDigits(false);
  if (p != end && *p == '.') {
    ++p;
    mantissaDigits += takeDigits(true);
  }
  if (mantissaDigits == 0) return false;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negativeExponent = false;
    if (p != end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
    const char* const start = p;
    long written = 0;
    constexpr long kSaturation = 1'000'000;  // far beyond any finite double
    for (; p != end && IsDigit(*p); ++p) written = std::min(kSaturation, written * 10 + (*p - '0'));
    if (p == start) return false;
    exponent += negativeExponent ? -written : written;
  }
  parts = {negative, digits, significant, exponent};
  return p == end;
}

// The value of parts whose digits and exponent are exact in double, if so.
std::optional<double> ExactValue(const DecimalParts& parts) {
  if (parts.significantDigits > kExactDigits) return std::nullopt;
  double value = 0;
  if (parts.digits != 0) {
    const long magnitude = parts.exponent < 0 ? -parts.exponent : parts.exponent;
    if (magnitude >= static_cast<long>(kExactPowersOfTen.size())) return std::nullopt;
    const double power = kExactPowersOfTen[static_cast<std::size_t>(magnitude)];
    const auto digits = static_cast<double>(parts.digits);
    value = parts.exponent < 0 ? digits / power : digits * power;
  }
  return parts.negative ? -value : value;
}

// The decimal order of magnitude of a non-zero value: 0 for 1 to 9.99...
long DecimalOrder(const DecimalParts& parts) {
  return parts.exponent + std::min(parts.significantDigits, kExactDigits) - 1;
}

// Kept out of line so the conversion's common path stays small.
[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void Fail(std::string_view text) {
  throw ConversionError(text);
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

bool IsAllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

bool IsEmptyText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsTrimmed);
}

ConversionError::ConversionError(std::string_view text) {
  constexpr std::string_view kSuffix = "\" is an invalid float";
  message_.reserve(1 + text.size() + kSuffix.size());
  message_.append(1, '"').append(text).append(kSuffix);
}

double ConvertNumber(std::string_view text, const NumberFormat& format) {
  const char decimal = format.decimalSeparator;
  const char thousands = format.thousandsSeparator;

  // Most field texts are a few plain digits: their value is exact at once,
  // unless a separator is itself a digit.
  if (!text.empty() && text.size() <= kExactDigits && !IsDigit(decimal) &&
      !IsDigit(thousands) && IsAllDigits(text)) {
    std::uint64_t digits = 0;
    for (char c : text) digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    return static_cast<double>(digits);
  }

  // The thousands separator (unless it is the decimal one) and a "." that is
  // not the decimal separator may not occur anywhere, blanks included.
  const bool thousandsSeparate = thousands != decimal;
  const bool pointForeign = decimal != '.';
  for (char c : text) {
    if ((thousandsSeparate && c == thousands) || (pointForeign && c == '.')) {
      Fail(text);
    }
  }

  // The first decimal separator reads as "."; bytes are trimmed as they are
  // after that replacement.
  const std::size_t point = decimal == '.' ? std::string_view::npos : text.find(decimal);
  const auto byteAt = [&](std::size_t i) { return i == point ? '.' : text[i]; };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsTrimmed(byteAt(first))) ++first;
  while (last > first && IsTrimmed(byteAt(last - 1))) --last;
  if (last - first > kMaxNumberLength) Fail(text);

  std::array<char, kMaxNumberLength> buffer;  // filled only when needed
  std::string_view number = text.substr(first, last - first);
  if (point != std::string_view::npos) {
    std::copy(number.begin(), number.end(), buffer.begin());
    buffer[point - first] = '.';
    number = std::string_view(buffer.data(), number.size());
  }
  DecimalParts parts;
  if (!ParseNumber(number, parts)) Fail(text);
  if (const std::optional<double> exact = ExactValue(parts)) return *exact;

  // Everything else goes to the library, which rounds correctly too. It
  // takes no leading "+"; the grammar has already been checked.
  const std::string_view unsignedNumber = number.front() == '+' ? number.substr(1) : number;
  double value = 0;
  const auto [end, error] =
      std::from_chars(unsignedNumber.data(), unsignedNumber.data() + unsignedNumber.size(), value);
  if (end != unsignedNumber.data() + unsignedNumber.size()) Fail(text);
  if (error == std::errc::result_out_of_range) {
    // Beyond the double range: too large is infinite, too small is zero.
    const double magnitude =
        DecimalOrder(parts) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    value = parts.negative ? -magnitude : magnitude;
  } else if (error != std::errc{}) {
    Fail(text);
  }
  return value;
}

bool InRange(TScoreVariant variant, Slot slot, float value) {
  return value >= 0 && value <= static_cast<float>(RulesOf(variant).bySlot[slot].upper);
}

}  // namespace scoring
