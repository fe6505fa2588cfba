// An answer of KNMI's hourly-data service for one or more stations and a
// run of days, checked with the same reader that scores records: hourly
// data as asked, whole, of those stations and those days. Anything else is
// a FetchError that says what came instead.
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
// The same for several stations asked together (stns=260:280): per station
// its part, every station asked present.
[[nodiscard]] std::map<int, KnmiAnswer> ReadAnswers(const std::string& body,
                                                    std::span<const int> stations, DayRange asked,
                                                    std::span<const records::Column> columns);

// "260, 280": stations for messages.
[[nodiscard]] std::string StationsText(std::span<const int> stations);

// Whether a header line is this station's line of a station table.
[[nodiscard]] bool IsStationLine(std::string_view line, int station);

// A column line's names without their padding, to compare two of them.
[[nodiscard]] std::string ColumnNames(std::string_view columnLine);

}  // namespace fetch
