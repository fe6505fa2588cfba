/*
 * Gives the present time, from the system or from an environment variable, and turns times into
 * text and back. Now reads its override with ParseTimeText in the strict form with "Z"; TimeText
 * writes the form without it. StampFile puts a time from this clock on a file.
 */
#include "clock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace care {

std::optional<std::chrono::sys_time<std::chrono::minutes>> ParseTimeText(std::string_view text,
                                                                         char separator,
                                                                         bool zulu) {
  const std::size_t length = zulu ? 17 : 16;
  // Does not check the length of the text itself, so it may run only after the size test below.
  // Signs and spaces are refused, not skipped.
  const auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int> {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  // The size must be compared first: it keeps the indexes after it within the text.
  if (text.size() != length || text[4] != '-' || text[7] != '-' || text[10] != separator ||
      text[13] != ':' || (zulu && text[16] != 'Z')) {
    return std::nullopt;
  }
  const auto year = digits(0, 4);
  const auto month = digits(5, 2);
  const auto day = digits(8, 2);
  const auto hour = digits(11, 2);
  const auto minute = digits(14, 2);
  if (!year || !month || !day || !hour || !minute || *hour > 23 || *minute > 59) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{*year},
                                         std::chrono::month{static_cast<unsigned>(*month)},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  // Refuses days such as 2026-02-30, and month 13 or day 0.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days{date} + std::chrono::hours{*hour} + std::chrono::minutes{*minute};
}

std::chrono::system_clock::time_point Now() {
  const char* text = std::getenv("DAGWAARDE_NU");
  if (text == nullptr) return std::chrono::system_clock::now();
  // A variable that is set but empty is not null, so it fails here and throws instead of falling
  // back to the system's clock.
  const auto now = ParseTimeText(text, 'T', true);
  if (!now) {
    throw ClockProblem("DAGWAARDE_NU is geen tijd als JJJJ-MM-DDTHH:MMZ: '" + std::string(text) + "'");
  }
  return *now;
}

std::string TimeText(std::chrono::sys_time<std::chrono::minutes> time, char separator) {
  // Rounds down, also before 1970, so the minutes left are 0 to 1439: 390 gives 06:30.
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date{day};
  const auto minutes = (time - day).count();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u%c%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), separator,
                static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
  return text;
}

bool StampFile(const char* path, std::chrono::system_clock::time_point when) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(when.time_since_epoch()).count();
  // Access time and change time both get the whole second. A symbolic link is stamped itself, not
  // its target.
  const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  return ::utimensat(AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace care
