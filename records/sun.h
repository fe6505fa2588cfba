// The astronomical day length: sunrise to sunset, when the sun's centre is
// 0.833 degrees below the horizon (refraction and the sun's radius).
#pragma once

#include <chrono>

namespace records {

// Hours from sunrise to sunset at the place on that date (UT), 0 to 24: 0
// in polar night, 24 in midnight sun. Uses NOAA's solar position equations
// (declination from the fractional year, at noon).
[[nodiscard]] double DayLengthHours(double latitude, double longitude,
                                    std::chrono::sys_days date);

}  // namespace records
