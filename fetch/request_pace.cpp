#include "request_pace.h"

#include <algorithm>
#include <thread>

namespace fetch {

RequestPace::RequestPace(std::span<const RequestLimit> limits, Clock clock, Sleep sleep)
    : limits_(limits.begin(), limits.end()), clock_(std::move(clock)), sleep_(std::move(sleep)) {
  if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
  if (!sleep_) sleep_ = [](std::chrono::steady_clock::duration wait) { std::this_thread::sleep_for(wait); };
}

std::chrono::steady_clock::duration RequestPace::Before() {
  std::chrono::steady_clock::duration waited{};
  std::chrono::seconds longest{};
  for (const RequestLimit& limit : limits_) longest = std::max(longest, limit.per);
  while (true) {
    const auto now = clock_();
    while (!made_.empty() && now - made_.front() >= longest) made_.pop_front();
    // The earliest moment at which every limit has room for one more.
    auto allowed = now;
    for (const RequestLimit& limit : limits_) {
      const auto inWindow = static_cast<std::size_t>(
          made_.end() - std::lower_bound(made_.begin(), made_.end(), now - limit.per,
                                         [](auto made, auto from) { return made <= from; }));
      if (inWindow >= limit.calls) {
        // The call that must leave the window first.
        allowed = std::max(allowed, made_[made_.size() - limit.calls] + limit.per);
      }
    }
    if (allowed <= now) {
      made_.push_back(now);
      return waited;
    }
    sleep_(allowed - now);
    waited += allowed - now;
  }
}

}  // namespace fetch
