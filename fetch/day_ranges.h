// Runs of calendar days, both ends included: what a request asks for and
// what the cache holds.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fetch {

struct DayRange {
  std::chrono::sys_days first;
  std::chrono::sys_days last;
  friend bool operator==(const DayRange&, const DayRange&) = default;
};

// The parts of `range` in each calendar year, in order.
[[nodiscard]] std::vector<DayRange> SplitByYear(DayRange range);

// Sorted, with overlapping and touching runs joined.
[[nodiscard]] std::vector<DayRange> Joined(std::vector<DayRange> ranges);

// The days of `wanted` that `held` (joined) lacks, as runs in order.
[[nodiscard]] std::vector<DayRange> Lacking(DayRange wanted, const std::vector<DayRange>& held);

// "20240101-20240630 20240801-20241207", and back; nullopt for other text.
[[nodiscard]] std::string RangesText(const std::vector<DayRange>& ranges);
[[nodiscard]] std::optional<std::vector<DayRange>> ParseRanges(std::string_view text);

// "20240601" as a day; nullopt unless it is a real date.
[[nodiscard]] std::optional<std::chrono::sys_days> ParseDay(std::string_view digits);

}  // namespace fetch
