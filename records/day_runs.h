// Days counted in runs of consecutive days, the first few of them kept for
// messages: "3 dagen (2024-01-01 t/m 2024-01-02, 2024-01-07)".
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace records {

struct DayRuns {
  static constexpr std::size_t kRunsShown = 3;

  int count = 0;
  int runs = 0;
  std::vector<std::pair<std::chrono::sys_days, std::chrono::sys_days>> firstRuns;  // kRunsShown at most

  // Adds a day; days come in order.
  void Add(std::chrono::sys_days day);
  // "3 dagen (2024-01-01 t/m 2024-01-02, 2024-01-07 en nog 2 periodes)".
  [[nodiscard]] std::string Text() const;

 private:
  std::optional<std::chrono::sys_days> last_;
};

}  // namespace records
