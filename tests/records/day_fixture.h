// Builds one station day for the derivation tests: every hour present with
// calm, clear, dry values, changed where a test says so.
#pragma once

#include <chrono>
#include <initializer_list>
#include <optional>

#include "station_day.h"

namespace records {

inline StationDay CalmClearDay() {
  using namespace std::chrono;
  StationDay day;
  day.station = 260;
  day.date = sys_days{2024y / June / 21};
  for (HourValues& hour : day.hours) hour = {0, 0, 0, 0, 0, 0};
  return day;
}

// Sets a column at the given hours.
inline void Set(StationDay& day, Column column, std::initializer_list<int> hours,
                std::optional<std::int32_t> value) {
  for (int hour : hours) day.hours[static_cast<std::size_t>(hour - 1)][column] = value;
}

// Removes the hour lines of the given blocks: all their values go missing.
inline void DropLines(StationDay& day, std::initializer_list<int> hours) {
  for (int hour : hours) day.hours[static_cast<std::size_t>(hour - 1)] = {};
}

inline constexpr std::initializer_list<int> kAllDaytime{7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

}  // namespace records
