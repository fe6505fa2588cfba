// What dagwaarde-reeks writes on standard error: messages, and on a terminal
// a progress line while long work goes on. The progress line is cleared
// before any message, and not shown when standard output is the same
// terminal (its rows would run into it).
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace run {

class Terminal {
 public:
  Terminal();
  ~Terminal() { ClearProgress(); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // "dagwaarde-reeks: TEXT" on a line of its own.
  void Say(const std::string& text);
  // The share of the input read, shown once the work has taken a while.
  void Progress(std::optional<double> share);
  void ClearProgress();
  // Whether a progress line is shown at all (standard error a terminal of
  // its own).
  [[nodiscard]] bool Shown() const { return shown_; }

 private:
  bool shown_;
  std::chrono::steady_clock::duration delay_;
  bool printed_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace run
