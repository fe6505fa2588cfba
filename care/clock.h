// The present, for every part of a run that asks what time it is: today,
// yesterday, the hour a forecast was made, how old a cache entry is. Tests
// set it with DAGWAARDE_NU=JJJJ-MM-DDTHH:MMZ (UT), so that days to come and
// days gone by can be played through; users leave it alone.
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace care {

// DAGWAARDE_NU that is no time of the form JJJJ-MM-DDTHH:MMZ.
class ClockProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The system's clock, or DAGWAARDE_NU when it is set. Throws ClockProblem.
[[nodiscard]] std::chrono::system_clock::time_point Now();

// "2026-06-10T06:30" as a time: the day, `separator` ('T' or ' '), the hour
// and minute, and "Z" after them where `zulu`; none for anything else, a
// day that does not exist included.
[[nodiscard]] std::optional<std::chrono::sys_time<std::chrono::minutes>> ParseTimeText(
    std::string_view text, char separator, bool zulu);

// ParseTimeText's form without the "Z": "2026-06-10T06:30" with 'T'.
[[nodiscard]] std::string TimeText(std::chrono::sys_time<std::chrono::minutes> time, char separator);

// Sets a file's time of change to `when` (the cache's hour by the same
// clock); false when it cannot.
bool StampFile(const char* path, std::chrono::system_clock::time_point when);

}  // namespace care
