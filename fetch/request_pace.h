// Keeps a run's requests to a service within its published limits of
// calls per minute, hour and day: before a request, waits until the
// request fits every limit. It counts only this run's requests.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <span>
#include <vector>

namespace fetch {

struct RequestLimit {
  std::size_t calls;
  std::chrono::seconds per;
};

// Open-Meteo's free use: 600 calls a minute, 5,000 an hour, 10,000 a day.
inline constexpr RequestLimit kOpenMeteoLimits[] = {
    {600, std::chrono::minutes{1}}, {5000, std::chrono::hours{1}}, {10000, std::chrono::hours{24}}};

class RequestPace {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Sleep = std::function<void(std::chrono::steady_clock::duration)>;

  // Without a clock and sleep, the steady clock and the thread's sleep.
  explicit RequestPace(std::span<const RequestLimit> limits, Clock clock = {}, Sleep sleep = {});

  // Waits until one more request fits every limit, and counts it. Returns
  // how long it waited.
  std::chrono::steady_clock::duration Before();

 private:
  std::vector<RequestLimit> limits_;
  Clock clock_;
  Sleep sleep_;
  std::deque<std::chrono::steady_clock::time_point> made_;  // within the longest limit
};

}  // namespace fetch
