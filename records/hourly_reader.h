// Reads a KNMI hourly record ("uurgegevens") in one pass: the free-text
// header with its station table and column line, then one HourRecord per
// data line.
//
// Format:
// - Header lines are free text, plain or after "#". A station table line is
//   "STN: LON LAT ALT NAME" (e.g. "260:   5.180   52.100   1.90  De Bilt").
//   The column line names the columns: "STN,YYYYMMDD,HH,..." (after "#" in
//   newer files); columns are taken by name, in any order and any subset,
//   and STN, YYYYMMDD and HH must be there.
// - Data lines: comma-separated, space-padded integers, as many as the column
//   line names; an empty field is a missing value. Blank lines and lines
//   starting with "#" after the column line are skipped.
// - Lines come sorted by station, date and hour, each (station, date, hour)
//   once; HH is 1 to 24.
// Every violation throws InputError naming the file, line and column.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "line_reader.h"
#include "hour_record.h"

namespace records {

class HourlyReader {
 public:
  // Reads the header from `lines`. `required` are the columns the caller
  // cannot do without; a column line lacking one of them is an error.
  HourlyReader(LineReader& lines, std::span<const Column> required);

  // The next data line of `lines`; false at the end of the input.
  bool Next(HourRecord& record);

  // For lines split elsewhere (see RecordPipe): whether a line after the
  // header holds data, and the reading of such a line, given in file order.
  [[nodiscard]] static bool IsDataLine(std::string_view line);
  void Parse(std::string_view line, std::size_t lineNumber, HourRecord& record);

  [[nodiscard]] const std::map<int, StationInfo>& Stations() const { return stations_; }

 private:
  // What a field of a data line holds: one of ours, or something unused.
  enum Role : signed char { kUnused = -1, kStation = -2, kDate = -3, kHour = -4 };

  void ReadColumnLine(std::string_view line, std::span<const Column> required);
  [[noreturn]] void Fail(std::string_view column, const std::string& what) const;
  [[noreturn]] void FailField(signed char role, const std::string& what) const;
  bool ParseInteger(std::string_view field, signed char role, std::int32_t& result) const;
  [[gnu::noinline]] bool ParseIntegerBytewise(std::string_view field, signed char role,
                                              std::int32_t& result) const;
  void FindCommas(std::string_view line);
  [[nodiscard]] std::string_view FieldText(std::string_view line, std::size_t field) const;
  void ParseDataLine(std::string_view line, HourRecord& record);
  void CheckOrder(const HourRecord& record);

  LineReader& lines_;
  std::string fileName_;
  std::size_t lineNumber_ = 0;  // of the line being read, for errors
  std::string_view line_;       // the line being read

  std::map<int, StationInfo> stations_;
  std::vector<signed char> roles_;  // by field position
  std::vector<std::string> fieldNames_;
  // Positions of the fields read.
  std::size_t stationField_ = 0;
  std::size_t dateField_ = 0;
  std::size_t hourField_ = 0;
  std::vector<std::pair<std::size_t, Column>> valueFields_;
  std::vector<std::size_t> commas_;  // positions in the last line
  std::size_t commasLineLength_ = 0;
  std::array<bool, kColumns.size()> present_{};

  bool seenRecord_ = false;
  int lastStation_ = 0;
  std::chrono::sys_days lastDate_;
  int lastHour_ = 0;
  // A field that mostly repeats the previous line's: its text and value.
  struct RepeatedField {
    std::optional<std::int32_t> Read(const HourlyReader& reader, std::string_view text,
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
