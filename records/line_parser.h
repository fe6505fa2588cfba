// Reads the data lines of a KNMI hourly record, given the file's column
// line: columns are taken by name (any order, any subset), fields are
// comma-separated, space-padded integers, an empty field is missing. A line
// that cannot be followed (its station, date or hour unreadable, the wrong
// number of fields) throws InputError naming the file, line and column. A
// value that is unreadable or outside its column's range spoils only itself:
// it reads as kUnusable and is noted as a ValueFlaw, or, in strict mode, is
// such an error too. Lines are independent, so copies of one parser may
// read different lines at once.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hour_record.h"

namespace records {

inline constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

class LineParser {
 public:
  // `columnLine` is "STN,YYYYMMDD,HH,..." without any comment mark, found at
  // `lineNumber`. `read` are the columns whose values are read (the others
  // are skipped unread); `required` those of them the caller cannot do
  // without. STN, YYYYMMDD and HH must be there too.
  LineParser(std::string fileName, std::size_t lineNumber, std::string_view columnLine,
             std::span<const Column> read, std::span<const Column> required, bool strict);

  // Reads one data line (the station, date and hour checked, each value in
  // its column's range); `lineNumber` is for errors.
  void Parse(std::string_view line, std::size_t lineNumber, HourRecord& record);

  [[noreturn]] void Fail(std::size_t lineNumber, std::string_view column,
                         const std::string& what) const;

  // The flaws of the lines parsed since the last call, in line order.
  [[nodiscard]] std::vector<ValueFlaw> TakeFlaws() { return std::exchange(flaws_, {}); }

  [[nodiscard]] const std::string& FileName() const { return fileName_; }

 private:
  // What a field of a data line holds: one of ours, or something unused.
  enum Role : signed char { kUnused = -1, kStation = -2, kDate = -3, kHour = -4 };

  void ReadColumnLine(std::string_view line, std::span<const Column> read,
                      std::span<const Column> required);
  // A value that cannot be used: an error in strict mode, else noted.
  void Unusable(signed char role, const std::string& what, std::string_view text,
                std::int32_t& result);
  [[noreturn]] void Fail(std::string_view column, const std::string& what) const;
  [[noreturn]] void FailField(signed char role, const std::string& what) const;
  bool ParseInteger(std::string_view field, signed char role, std::int32_t& result);
  [[gnu::noinline]] bool ParseIntegerBytewise(std::string_view field, signed char role,
                                              std::int32_t& result);
  void FindCommas(std::string_view line);
  [[nodiscard]] std::string_view FieldText(std::string_view line, std::size_t field) const;
  void ParseDataLine(std::string_view line, HourRecord& record);

  std::string fileName_;
  bool strict_ = false;
  std::vector<ValueFlaw> flaws_;
  std::size_t lineNumber_ = 0;  // of the line being read, for errors
  std::string_view line_;       // the line being read

  std::vector<signed char> roles_;  // by field position
  std::vector<std::string> fieldNames_;
  // Positions of the fields read.
  std::size_t stationField_ = 0;
  std::size_t dateField_ = 0;
  std::size_t hourField_ = 0;
  std::vector<std::pair<std::size_t, Column>> valueFields_;
  std::array<bool, kColumns.size()> present_{};

  // Caches over consecutive lines: comma positions, station and date.
  std::vector<std::size_t> commas_;
  std::size_t commasLineLength_ = 0;
  // A field that mostly repeats the previous line's: its text and value.
  struct RepeatedField {
    std::optional<std::int32_t> Read(LineParser& parser, std::string_view text,
                                     signed char role);
    std::array<char, 16> bytes{};
    std::size_t length = bytes.size() + 1;  // nothing read yet
    std::optional<std::int32_t> value;
  };
  RepeatedField lastStationField_;
  RepeatedField lastDateField_;
  std::int32_t lastDateNumber_ = -1;  // YYYYMMDD of the last line, and as days
  std::chrono::sys_days lastDateDays_;
};

}  // namespace records
