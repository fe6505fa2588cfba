// An answer of KNMI's hourly-data service for one station and a run of
// days, checked with the same reader that scores records: hourly data as
// asked, whole, of that station and those days. Anything else is a
// FetchError that says what came instead.
#pragma once

#include <chrono>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "day_ranges.h"
#include "hour_record.h"

namespace fetch {

struct KnmiAnswer {
  std::string stationLine;  // the station's line of the answer's station table, as sent
  std::string columnLine;   // "# STN,YYYYMMDD,   HH,..." as sent
  // The data lines, by day, each day's in hour order.
  std::map<std::chrono::sys_days, std::vector<std::string>> days;
};

[[nodiscard]] KnmiAnswer ReadAnswer(const std::string& body, int station, DayRange asked,
                                    std::span<const records::Column> columns);

// Whether a header line is this station's line of a station table.
[[nodiscard]] bool IsStationLine(std::string_view line, int station);

// A column line's names without their padding, to compare two of them.
[[nodiscard]] std::string ColumnNames(std::string_view columnLine);

}  // namespace fetch
