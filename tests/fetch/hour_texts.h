// The times of an Open-Meteo answer, as the service writes them.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace fetch {

// "2026-12-15T01:00" and on: `hours` hours from `startHour` of `first`.
inline std::vector<std::string> HourTexts(std::chrono::sys_days first, int hours, int startHour = 1) {
  using namespace std::chrono;
  std::vector<std::string> times;
  for (int i = 0; i < hours; ++i) {
    const auto time = sys_time<std::chrono::hours>{first} + std::chrono::hours{startHour + i};
    const auto day = floor<days>(time);
    const year_month_day ymd{day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:00", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>((time - day).count()));
    times.emplace_back(text);
  }
  return times;
}

}  // namespace fetch
