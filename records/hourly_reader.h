// Reads a KNMI hourly record ("uurgegevens") in one pass: the free-text
// header with its station table and column line, then one HourRecord per
// data line.
//
// Format:
// - Header lines are free text, plain or after "#". A station table line is
//   "STN: LON LAT ALT NAME" (e.g. "260:   5.180   52.100   1.90  De Bilt").
//   The column line names the columns: "STN,YYYYMMDD,HH,..." (after "#" in
//   newer files); see LineParser for the data lines it describes.
// - Blank lines and lines starting with "#" after the column line are
//   skipped.
// - Lines come sorted by station, date and hour, each (station, date, hour)
//   once.
// Every violation throws InputError naming the file, line and column.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hour_record.h"
#include "line_parser.h"
#include "line_reader.h"

namespace records {

class HourlyReader {
 public:
  // Reads the header from `lines`. `required` are the columns the caller
  // cannot do without; a column line lacking one of them is an error.
  HourlyReader(LineReader& lines, std::span<const Column> required);

  // The next data line of `lines`; false at the end of the input.
  bool Next(HourRecord& record);

  // For lines read elsewhere (see RecordPipe): whether a line after the
  // header holds data, a parser for such lines, and the check that records
  // come in order, given each record in file order with its line number.
  [[nodiscard]] static bool IsDataLine(std::string_view line);
  [[nodiscard]] const LineParser& Parser() const { return *parser_; }
  void CheckOrder(const HourRecord& record, std::size_t lineNumber);

  [[nodiscard]] const std::map<int, StationInfo>& Stations() const { return stations_; }

 private:
  LineReader& lines_;
  std::map<int, StationInfo> stations_;
  std::optional<LineParser> parser_;

  bool seenRecord_ = false;
  int lastStation_ = 0;
  std::chrono::sys_days lastDate_;
  int lastHour_ = 0;
};

}  // namespace records
