// What the record reader hands on: one station's observations for one hour
// block, with only the columns the day scores use, and the errors it raises.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace records {

// The hourly columns the day scores are derived from.
enum Column : std::uint8_t { N, FH, DR, RH, M, SQ };
inline constexpr std::array<Column, 6> kColumns{N, FH, DR, RH, M, SQ};
inline constexpr std::array<std::string_view, kColumns.size()> kColumnNames{"N",  "FH", "DR",
                                                                            "RH", "M",  "SQ"};

// An empty field, or a column the file does not have, is a missing value.
using HourValues = std::array<std::optional<std::int32_t>, kColumns.size()>;

// A value the file has but that cannot be used (outside its column's range,
// or not a number): present, but never read as a number.
inline constexpr std::int32_t kUnusable = std::numeric_limits<std::int32_t>::min();

// Such a value, where it stands: line, column and what is wrong with it
// ("waarde 88 ligt buiten 0 tot 9"), and the station, day and hour of its
// line.
struct ValueFlaw {
  std::size_t line = 0;
  Column column = N;
  std::string what;
  std::string text;  // the field as the file has it, blanks trimmed
  int station = 0;
  std::chrono::sys_days date;
  int hour = 0;
};

struct HourRecord {
  int station = 0;
  std::chrono::sys_days date;
  int hour = 0;  // block 1 to 24; block 7 runs from 06:00 to 07:00 UT
  HourValues values;
};

// Where a station stands, from the file's station table.
struct StationInfo {
  double longitude = 0;  // degrees east
  double latitude = 0;   // degrees north
  std::string name;
};

// A date as the records write it: "20240621".
[[nodiscard]] std::string DateText(std::chrono::sys_days date);
// A date as messages, options and the CSV write it: "2024-06-21".
[[nodiscard]] std::string ShownDate(std::chrono::sys_days date);
// Days from `first` to `last` as messages write them: "2026-06-12 t/m
// 2026-06-14", one day as that day alone.
[[nodiscard]] std::string ShownSpan(std::chrono::sys_days first, std::chrono::sys_days last);

// Bad input: says what is wrong and where (file, line and column, as far as
// they apply).
class InputError : public std::runtime_error {
 public:
  InputError(const std::string& file, std::size_t line, std::string_view column,
             const std::string& what);
  // An error already located.
  explicit InputError(const std::string& located) : std::runtime_error(located) {}
};

// A file without a column line: no hourly record at all (a readme beside
// the records in an archive, say).
class NoColumnLine : public InputError {
 public:
  using InputError::InputError;
};

}  // namespace records
