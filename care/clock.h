// The present, for every part of a run that asks what time it is: today,
// yesterday, the hour a forecast was made, how old a cache entry is. Tests
// set it with DAGWAARDE_NU=JJJJ-MM-DDTHH:MMZ (UT), so that days to come and
// days gone by can be played through; users leave it alone.
#pragma once

#include <chrono>
#include <stdexcept>

namespace records {

// DAGWAARDE_NU that is no time of the form JJJJ-MM-DDTHH:MMZ.
class ClockProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The system's clock, or DAGWAARDE_NU when it is set. Throws ClockProblem.
[[nodiscard]] std::chrono::system_clock::time_point Now();

// Sets a file's time of change to `when` (the cache's hour by the same
// clock); false when it cannot.
bool StampFile(const char* path, std::chrono::system_clock::time_point when);

}  // namespace records
