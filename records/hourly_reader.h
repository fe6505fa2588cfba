// Reads a KNMI hourly record ("uurgegevens") in one pass: the free-text
// header with its station table and column line, then one HourRecord per
// data line.
//
// Format:
// - Header lines are free text, plain or after "#". A station table line is
//   "STN LON LAT ALT NAME", with or without a colon after the number
//   ("260:   5.180   52.100   1.90  De Bilt" in downloaded files,
//   "375   5.707   51.659   22.00   Volkel" from KNMI's script interface).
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
  // Reads the header from `lines`. `read` are the columns whose values are
  // read, `required` those the caller cannot do without (a column line
  // lacking one of them is an error); `strict` makes an unusable value an
  // error (see LineParser).
  HourlyReader(LineReader& lines, std::span<const Column> read, std::span<const Column> required,
               bool strict = true);

  // The station and date of the first data line, which stays unread;
  // nullopt for a record without data lines.
  std::optional<std::pair<int, std::chrono::sys_days>> PeekFirst();

  // The next data line of `lines`; false at the end of the input.
  bool Next(HourRecord& record);

  // For lines read elsewhere (see RecordPipe): whether a line after the
  // header holds data, a parser for such lines, and the check that records
  // come in order, given each record in file order with its line number.
  [[nodiscard]] static bool IsDataLine(std::string_view line);

  // Header lines as the reader takes them: the column line, and a station
  // table's line with its station.
  [[nodiscard]] static bool IsColumnLine(std::string_view line);
  [[nodiscard]] static std::optional<std::pair<int, StationInfo>> StationLine(
      std::string_view line);
  [[nodiscard]] const LineParser& Parser() const { return *parser_; }
  [[nodiscard]] LineParser& Parser() { return *parser_; }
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
