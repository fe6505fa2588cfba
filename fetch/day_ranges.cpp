#include "day_ranges.h"

#include <algorithm>
#include <charconv>

#include "hour_record.h"

namespace fetch {

using std::chrono::days;
using std::chrono::sys_days;

std::vector<DayRange> SplitByYear(DayRange range) {
  std::vector<DayRange> parts;
  sys_days first = range.first;
  while (first <= range.last) {
    const std::chrono::year year = std::chrono::year_month_day{first}.year();
    const sys_days endOfYear{year / std::chrono::December / 31};
    parts.push_back({first, std::min(endOfYear, range.last)});
    first = endOfYear + days{1};
  }
  return parts;
}

std::vector<DayRange> Joined(std::vector<DayRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const DayRange& a, const DayRange& b) { return a.first < b.first; });
  std::vector<DayRange> joined;
  for (const DayRange& range : ranges) {
    if (!joined.empty() && range.first <= joined.back().last + days{1}) {
      joined.back().last = std::max(joined.back().last, range.last);
    } else {
      joined.push_back(range);
    }
  }
  return joined;
}

std::vector<DayRange> Lacking(DayRange wanted, const std::vector<DayRange>& held) {
  std::vector<DayRange> lacking;
  sys_days next = wanted.first;
  for (const DayRange& range : held) {
    if (range.last < next) continue;
    if (range.first > wanted.last) break;
    if (range.first > next) lacking.push_back({next, range.first - days{1}});
    next = range.last + days{1};
    if (next > wanted.last) return lacking;
  }
  if (next <= wanted.last) lacking.push_back({next, wanted.last});
  return lacking;
}

std::string RangesText(const std::vector<DayRange>& ranges) {
  std::string text;
  for (const DayRange& range : ranges) {
    if (!text.empty()) text += ' ';
    text += records::DateText(range.first) + '-' + records::DateText(range.last);
  }
  return text;
}

std::optional<sys_days> ParseDay(std::string_view digits) {
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.size() != 8 || error != std::errc{} || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(number / 10000)},
                                         std::chrono::month{number / 100 % 100},
                                         std::chrono::day{number % 100}};
  if (!date.ok()) return std::nullopt;
  return sys_days{date};
}

std::optional<std::vector<DayRange>> ParseRanges(std::string_view text) {
  std::vector<DayRange> ranges;
  while (!text.empty()) {
    if (text.front() == ' ') {
      text.remove_prefix(1);
      continue;
    }
    if (text.size() < 17 || text[8] != '-') return std::nullopt;
    const auto first = ParseDay(text.substr(0, 8));
    const auto last = ParseDay(text.substr(9, 8));
    if (!first || !last || *last < *first) return std::nullopt;
    ranges.push_back({*first, *last});
    text.remove_prefix(17);
  }
  return Joined(std::move(ranges));
}

}  // namespace fetch
