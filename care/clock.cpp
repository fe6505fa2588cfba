#include "clock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace records {

std::chrono::system_clock::time_point Now() {
  const char* text = std::getenv("DAGWAARDE_NU");
  if (text == nullptr) return std::chrono::system_clock::now();
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  int hour = 0;
  int minute = 0;
  int used = 0;
  const std::string value(text);
  const bool read = value.size() == 17 &&
                    std::sscanf(value.c_str(), "%4d-%2u-%2uT%2d:%2dZ%n", &year, &month, &day, &hour,
                                &minute, &used) == 5 &&
                    used == 17;
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                         std::chrono::day{day}};
  if (!read || !date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
    throw ClockProblem("DAGWAARDE_NU is geen tijd als JJJJ-MM-DDTHH:MMZ: '" + value + "'");
  }
  return std::chrono::sys_days{date} + std::chrono::hours{hour} + std::chrono::minutes{minute};
}

bool StampFile(const char* path, std::chrono::system_clock::time_point when) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(when.time_since_epoch()).count();
  const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  return ::utimensat(AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace records
