// The checks a field text passes before it counts: the integer-only filter,
// the emptiness test, the number conversion and the range test. All of them
// work byte by byte on the field's UTF-8 text; any non-ASCII byte is foreign.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "variant.h"

namespace scoring {

inline constexpr std::string_view kMsgIntegersOnly = "Alleen gehele getalen";
inline constexpr std::string_view kMsgOutOfRange = "Invoer buiten toegestane grenzen";

// The user's regional number separators, one byte each.
struct NumberFormat {
  char decimalSeparator = '.';
  char thousandsSeparator = ',';

  friend bool operator==(const NumberFormat&, const NumberFormat&) = default;
};

// Builds the format from the separators the system reports. A separator that
// is missing or longer than 3 bytes falls back to "." and "," respectively;
// of a longer one (a multi-byte character) the first byte counts.
[[nodiscard]] NumberFormat NumberFormatFrom(std::string_view decimalSeparator,
                                            std::string_view thousandsSeparator);

// True when every byte is one of the ten ASCII digits (so also when empty).
[[nodiscard]] bool IsAllDigits(std::string_view text);

// `GeheelGetal`: the text unchanged when every byte is one of "0123456789";
// otherwise the empty text, after showing "Alleen gehele getalen" once
// through `showInfo(std::string_view)`, which returns when it is dismissed.
// The result is a view of `text` (or empty).
template <class ShowInfo>
[[nodiscard]] std::string_view GeheelGetal(std::string_view text, ShowInfo&& showInfo) {
  if (IsAllDigits(text)) return text;
  showInfo(kMsgIntegersOnly);
  return {};
}

// True when nothing remains after trimming bytes below 33 from both ends.
[[nodiscard]] bool IsEmptyText(std::string_view text);

// Raised when a field text is not a number; the message is the untrimmed text
// in double quotes followed by " is an invalid float". Use message() rather
// than what() where the text may hold a NUL byte.
class ConversionError : public std::exception {
 public:
  explicit ConversionError(std::string_view text);
  [[nodiscard]] const char* what() const noexcept override { return message_.c_str(); }
  [[nodiscard]] const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

// Reads a field text as a number, independent of the process locale.
//
// Contract:
// - Fails when the thousands separator (if it differs from the decimal one)
//   occurs anywhere, or when the decimal separator is not "." and a "." occurs.
// - The first decimal separator stands for "."; a second one stays and fails.
// - Bytes below 33 are trimmed from both ends; a longer rest than 255 fails.
// - The rest must match, as a whole:
//     [+|-] digits [ "." digits ] [ (e|E) [+|-] digit {digit} ]
//   with at least one digit before or after the point. Nothing else is
//   accepted: no hexadecimal, no Inf or NaN, no inner blanks, no suffix.
// - The value is the decimal number correctly rounded to double; beyond the
//   double range it becomes an infinity or a zero of the same sign.
// Throws ConversionError on any failure.
[[nodiscard]] double ConvertNumber(std::string_view text, const NumberFormat& format);

// True when 0 <= value <= the slot's upper limit in the variant.
[[nodiscard]] bool InRange(TScoreVariant variant, Slot slot, float value);

}  // namespace scoring
