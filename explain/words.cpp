/*
 * Small functions without state that write dates, figures and lists in Dutch. The names come from
 * the tables here and not from a locale, so the output is the same on every machine. DayName
 * serves the lines of a table and SpanName the titles, while Shown gives the text length that the
 * layout code aligns by.
 */
#include "words.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace explain {
namespace {

// Monday comes first because iso_encoding numbers the days from Monday 1 to Sunday 7.
constexpr std::array<std::string_view, 7> kWeekdays{"ma", "di", "wo", "do", "vr", "za", "zo"};
constexpr std::array<std::string_view, 12> kMonths{"jan", "feb", "mrt", "apr", "mei", "jun",
                                                   "jul", "aug", "sep", "okt", "nov", "dec"};

std::string DateName(std::chrono::sys_days date) {
  const std::chrono::year_month_day ymd{date};
  return std::to_string(static_cast<unsigned>(ymd.day())) + ' ' +
         std::string(kMonths[static_cast<unsigned>(ymd.month()) - 1]) + ' ' +
         std::to_string(static_cast<int>(ymd.year()));
}

}  // namespace

std::string WeekdayName(std::chrono::sys_days date) {
  return std::string(kWeekdays[std::chrono::weekday{date}.iso_encoding() - 1]);
}

std::string DayName(std::chrono::sys_days date, bool withYear) {
  const std::chrono::year_month_day ymd{date};
  std::string name = WeekdayName(date) + ' ' + std::to_string(static_cast<unsigned>(ymd.day())) +
                     ' ' + std::string(kMonths[static_cast<unsigned>(ymd.month()) - 1]);
  if (withYear) name += ' ' + std::to_string(static_cast<int>(ymd.year()));
  return name;
}

std::string SpanName(std::chrono::sys_days first, std::chrono::sys_days last) {
  return first == last ? DateName(first) : DateName(first) + " t/m " + DateName(last);
}

std::string DecimalComma(std::string_view number) {
  std::string text(number);
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

std::string WholePercent(std::string_view percentage) {
  // The CSV's percentages have one decimal: tenths, rounded halves up.
  const double value = std::strtod(std::string(percentage).c_str(), nullptr);
  // Rounding to whole tenths first removes the binary error of the double, so that halves are
  // exact: "44.5" gives 445, then 450 / 10 = 45, while "44.4" gives 449 / 10 = 44. Text that is
  // not a number reads as 0.
  const long tenths = std::lround(value * 10);
  return std::to_string((tenths + 5) / 10) + " %";
}

std::string Ordinal(int rank) { return "de " + std::to_string(rank) + "e"; }

std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The test for the first item precedes that for the last, so a single item gets no " en ".
    text += (i == 0 ? "" : i + 1 == items.size() ? " en " : ", ") + items[i];
  }
  return text;
}

std::size_t Shown(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    // Counts the bytes that begin a code point: "−3" is four bytes but counts as 2.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace explain
