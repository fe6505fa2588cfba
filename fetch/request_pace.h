// Keeps the requests to a service within its published limits of calls per
// minute, hour and day: before a request, waits until the request fits
// every limit. The requests of every run are counted together in a ledger,
// a small file in the cache folder that runs share under a lock (flock, let
// go by the system when a process dies), so that runs side by side or one
// after another keep the limits together. It holds the times of the
// requests of the last day, and forgets older ones. Without a ledger the
// run counts its own requests. A wait of more than a few seconds is told as
// it goes; one longer than the run will wait ends it, naming when the
// service's limit allows the request.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace fetch {

struct RequestLimit {
  std::size_t calls;
  std::chrono::seconds per;
};

// Open-Meteo's free use: 600 calls a minute, 5,000 an hour, 10,000 a day.
inline constexpr RequestLimit kOpenMeteoLimits[] = {
    {600, std::chrono::minutes{1}}, {5000, std::chrono::hours{1}}, {10000, std::chrono::hours{24}}};

// "600 per minuut, 5000 per uur, 10000 per dag".
[[nodiscard]] std::string LimitsText(std::span<const RequestLimit> limits);

// What a run that keeps to the limits is told, and how long it waits.
struct PaceWatch {
  // The longest wait the run makes; a longer one is a FetchError.
  std::chrono::seconds longest{300};
  // Told every second of a wait longer than kToldWait: what is left, and
  // which limit it waits for ("5000 per uur").
  std::function<void(std::chrono::seconds left, const std::string& limit)> waiting{};
  // Told once when the ledger cannot be used (the run then counts alone).
  std::function<void(const std::string&)> notice{};
};

// "4 uur en 12 minuten", "3 minuten en 5 seconden", "40 seconden".
[[nodiscard]] std::string WaitText(std::chrono::system_clock::duration wait);

// Waits up to this long are made without a word.
inline constexpr std::chrono::seconds kToldWait{5};

class RequestPace {
 public:
  // Wall-clock time, which every run on the machine shares.
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  using Sleep = std::function<void(std::chrono::system_clock::duration)>;

  // `ledger`: the file of the service's requests; empty for none. Without a
  // clock and sleep, the system's clock and the thread's sleep.
  explicit RequestPace(std::span<const RequestLimit> limits, std::string ledger = {},
                       Clock clock = {}, Sleep sleep = {}, PaceWatch watch = {});
  ~RequestPace();
  RequestPace(const RequestPace&) = delete;
  RequestPace& operator=(const RequestPace&) = delete;

  // Waits until one more request fits every limit, and counts it as
  // `weight` calls (the service's own count: a request for 50 places is 50
  // calls). Returns how long it waited. Throws FetchError when that would
  // be longer than the watch's longest wait.
  std::chrono::system_clock::duration Before(std::size_t weight = 1);

  // Before a run asks `calls` calls: a FetchError when a limit longer than
  // the longest wait (an hour's, a day's) leaves too little room for them,
  // so that a run that cannot finish stops before it asks anything.
  void CheckRoomFor(std::size_t calls);

 private:
  using Time = std::chrono::system_clock::time_point;
  // When a request may be made, and the limit that holds it back.
  struct Room {
    Time allowed;
    const RequestLimit* limit = nullptr;  // none: at once
  };
  // Counts a request at `now` when it fits every limit; else says when it will.
  Room CountIfRoom(Time now, std::size_t weight);
  [[nodiscard]] Room Allowed(const std::deque<Time>& made, Time now, std::size_t weight) const;
  void Unusable(const std::string& why);
  // The ledger's requests, those too old or in the future left out; false
  // when it cannot be used (the run then counts alone).
  bool ReadLedger(std::deque<Time>& made, Time now, bool& dropped) const;
  void WriteLedger(const std::deque<Time>& made, Time added, std::size_t weight, bool whole) const;

  std::vector<RequestLimit> limits_;
  std::chrono::seconds longest_{};
  PaceWatch watch_;
  std::string ledgerPath_;
  Clock clock_;
  Sleep sleep_;
  int ledger_ = -1;
  mutable bool unreadSaid_ = false;  // lines of the ledger that were no time, said
  std::deque<Time> made_;  // without a ledger: this run's, within the longest limit
};

}  // namespace fetch
