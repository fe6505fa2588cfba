#include "request_pace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <thread>

namespace fetch {
namespace {

using Time = std::chrono::system_clock::time_point;
using std::chrono::milliseconds;

// More than a day of requests at every limit would ever leave.
constexpr std::size_t kMaxLedgerBytes = std::size_t{1} << 20;

// Holds the ledger's lock while alive.
class LedgerLock {
 public:
  explicit LedgerLock(int fd) : fd_(fd) {
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        fd_ = -1;
        return;
      }
    }
  }
  ~LedgerLock() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
  }
  LedgerLock(const LedgerLock&) = delete;
  LedgerLock& operator=(const LedgerLock&) = delete;
  [[nodiscard]] bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::string Line(Time time) {
  return std::to_string(std::chrono::duration_cast<milliseconds>(time.time_since_epoch()).count()) +
         '\n';
}

}  // namespace

std::string LimitsText(std::span<const RequestLimit> limits) {
  std::string text;
  for (const RequestLimit& limit : limits) {
    if (!text.empty()) text += ", ";
    text += std::to_string(limit.calls) + " per " +
            (limit.per == std::chrono::minutes{1}  ? "minuut"
             : limit.per == std::chrono::hours{1}  ? "uur"
             : limit.per == std::chrono::hours{24} ? "dag"
                                                   : std::to_string(limit.per.count()) + " seconden");
  }
  return text;
}

RequestPace::RequestPace(std::span<const RequestLimit> limits, std::string ledger, Clock clock,
                         Sleep sleep)
    : limits_(limits.begin(), limits.end()), clock_(std::move(clock)), sleep_(std::move(sleep)) {
  for (const RequestLimit& limit : limits_) longest_ = std::max(longest_, limit.per);
  if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
  if (!sleep_) sleep_ = [](std::chrono::system_clock::duration wait) { std::this_thread::sleep_for(wait); };
  if (!ledger.empty()) {
    ledger_ = ::open(ledger.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                     0600);
    struct stat status {};
    if (ledger_ >= 0 && (::fstat(ledger_, &status) != 0 || !S_ISREG(status.st_mode))) {
      ::close(ledger_);
      ledger_ = -1;
    }
  }
}

RequestPace::~RequestPace() {
  if (ledger_ >= 0) ::close(ledger_);
}

std::chrono::system_clock::duration RequestPace::Before(std::size_t weight) {
  // A request heavier than the smallest limit is counted as that limit.
  for (const RequestLimit& limit : limits_) weight = std::min(weight, limit.calls);
  weight = std::max<std::size_t>(weight, 1);
  std::chrono::system_clock::duration waited{};
  while (true) {
    const Time now = clock_();
    const Time allowed = CountIfRoom(now, weight);
    if (allowed <= now) return waited;
    sleep_(allowed - now);
    waited += allowed - now;
  }
}

Time RequestPace::Allowed(const std::deque<Time>& made, Time now, std::size_t weight) const {
  Time allowed = now;
  for (const RequestLimit& limit : limits_) {
    const auto inWindow = static_cast<std::size_t>(
        made.end() - std::lower_bound(made.begin(), made.end(), now - limit.per,
                                      [](Time at, Time from) { return at <= from; }));
    if (inWindow + weight > limit.calls) {
      // The last call that must leave the window to make room.
      allowed = std::max(allowed, made[made.size() + weight - limit.calls - 1] + limit.per);
    }
  }
  return allowed;
}

Time RequestPace::CountIfRoom(Time now, std::size_t weight) {
  if (ledger_ >= 0) {
    const LedgerLock lock(ledger_);
    std::deque<Time> made;
    bool dropped = false;
    if (lock.Held() && ReadLedger(made, now, dropped)) {
      const Time allowed = Allowed(made, now, weight);
      if (allowed <= now) WriteLedger(made, now, weight, dropped);
      return allowed;
    }
    ::close(ledger_);  // unusable: from here on this run counts alone
    ledger_ = -1;
  }
  while (!made_.empty() && now - made_.front() >= longest_) made_.pop_front();
  const Time allowed = Allowed(made_, now, weight);
  if (allowed <= now) made_.insert(made_.end(), weight, now);
  return allowed;
}

bool RequestPace::ReadLedger(std::deque<Time>& made, Time now, bool& dropped) const {
  struct stat status {};
  if (::fstat(ledger_, &status) != 0) return false;
  std::string bytes(std::min(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)),
                             kMaxLedgerBytes),
                    '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(ledger_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  dropped = static_cast<std::size_t>(status.st_size) > kMaxLedgerBytes;
  std::string_view rest(bytes.data(), got);
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(rest.size(), end + 1));
    long long count = 0;
    const auto [at, error] = std::from_chars(line.data(), line.data() + line.size(), count);
    const Time time{milliseconds{count}};
    // Lines that are no time, and times past or to come (a clock set back),
    // are forgotten.
    if (error != std::errc{} || at != line.data() + line.size() || time <= now - longest_ ||
        time > now + std::chrono::minutes{1}) {
      dropped = true;
      continue;
    }
    made.push_back(time);
  }
  std::sort(made.begin(), made.end());
  return true;
}

void RequestPace::WriteLedger(const std::deque<Time>& made, Time added, std::size_t weight,
                              bool whole) const {
  std::string bytes;
  if (whole) {
    for (const Time time : made) bytes += Line(time);
    if (::ftruncate(ledger_, 0) != 0) return;
  }
  for (std::size_t i = 0; i < weight; ++i) bytes += Line(added);
  const off_t end = ::lseek(ledger_, 0, SEEK_END);
  if (end < 0) return;
  // One write; a ledger that cannot take it only paces less well.
  (void)!::pwrite(ledger_, bytes.data(), bytes.size(), end);
}

}  // namespace fetch
