#include "day_runs.h"

#include "hour_record.h"

namespace records {

void DayRuns::Add(std::chrono::sys_days day) {
  ++count;
  if (last_ && *last_ + std::chrono::days{1} == day) {
    if (firstRuns.size() == static_cast<std::size_t>(runs)) firstRuns.back().second = day;
  } else {
    ++runs;
    if (firstRuns.size() < kRunsShown) firstRuns.emplace_back(day, day);
  }
  last_ = day;
}

std::string DayRuns::Text() const {
  std::string text = std::to_string(count) + (count == 1 ? " dag (" : " dagen (");
  for (std::size_t i = 0; i < firstRuns.size(); ++i) {
    const auto& [first, last] = firstRuns[i];
    text += (i == 0 ? "" : ", ") + ShownDate(first) + (last > first ? " t/m " + ShownDate(last) : "");
  }
  const int more = runs - static_cast<int>(firstRuns.size());
  if (more > 0) text += " en nog " + std::to_string(more) + (more == 1 ? " periode" : " periodes");
  return text + ")";
}

}  // namespace records
