#include "request_pace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <thread>

#include "hour_record.h"
#include "http_client.h"
#include "system_error.h"

namespace fetch {
namespace {

using Time = std::chrono::system_clock::time_point;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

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

// "2026-12-18 09:12:05 UT".
std::string MomentText(Time time) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
  const auto day = std::chrono::floor<std::chrono::days>(seconds);
  const std::chrono::hh_mm_ss clock{seconds - day};
  char text[48];
  std::snprintf(text, sizeof text, "%s %02d:%02d:%02d UT", records::ShownDate(day).c_str(),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

std::string Line(Time time) {
  return std::to_string(std::chrono::duration_cast<milliseconds>(time.time_since_epoch()).count()) +
         '\n';
}

}  // namespace

std::string WaitText(std::chrono::system_clock::duration wait) {
  const auto total = std::chrono::ceil<std::chrono::seconds>(wait).count();
  const auto counted = [](long long count, const char* one, const char* more) {
    return std::to_string(count) + " " + (count == 1 ? one : more);
  };
  // The largest unit and the next, the next left out when it is none.
  const auto with = [](std::string text, long long rest, const std::string& restText) {
    return rest == 0 ? text : text + " en " + restText;
  };
  if (total >= 3600) {
    const long long minutes = total % 3600 / 60;
    return with(counted(total / 3600, "uur", "uur"), minutes, counted(minutes, "minuut", "minuten"));
  }
  if (total >= 60) {
    return with(counted(total / 60, "minuut", "minuten"), total % 60, counted(total % 60, "seconde", "seconden"));
  }
  return counted(total, "seconde", "seconden");
}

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
                         Sleep sleep, PaceWatch watch)
    : limits_(limits.begin(), limits.end()),
      watch_(std::move(watch)),
      ledgerPath_(std::move(ledger)),
      clock_(std::move(clock)),
      sleep_(std::move(sleep)) {
  for (const RequestLimit& limit : limits_) longest_ = std::max(longest_, limit.per);
  if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
  if (!sleep_) sleep_ = [](std::chrono::system_clock::duration wait) { std::this_thread::sleep_for(wait); };
  if (ledgerPath_.empty()) return;
  ledger_ = ::open(ledgerPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                   0600);
  if (ledger_ < 0) {
    Unusable(errno == ELOOP ? "een koppeling, geen gewoon bestand" : care::SystemErrorText(errno));
    return;
  }
  struct stat status {};
  if (::fstat(ledger_, &status) != 0 || !S_ISREG(status.st_mode)) Unusable("geen gewoon bestand");
}

void RequestPace::Unusable(const std::string& why) {
  if (ledger_ >= 0) ::close(ledger_);
  ledger_ = -1;
  if (watch_.notice) {
    watch_.notice(ledgerPath_ + ": " + why +
                  "; deze keer telt het programma alleen zijn eigen verzoeken aan Open-Meteo");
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
    const Room room = CountIfRoom(now, weight);
    if (room.allowed <= now) return waited;
    const auto wait = room.allowed - now;
    const std::string limit = LimitsText(std::span(room.limit, 1));
    if (wait > watch_.longest) {
      throw FetchError("de grens van Open-Meteo van " + limit +
                           " is bereikt (door alle runs samen); het volgende verzoek mag pas om " +
                           MomentText(room.allowed) + ", over " + WaitText(wait) +
                           ", langer dan dit programma wacht. Probeer het dan opnieuw",
                       false);
    }
    // A long wait is told each second; a short one is slept at once.
    const auto step = wait > kToldWait ? std::min<std::chrono::system_clock::duration>(wait, 1s) : wait;
    if (wait > kToldWait && watch_.waiting) {
      watch_.waiting(std::chrono::ceil<std::chrono::seconds>(wait), limit);
    }
    sleep_(step);
    waited += step;
  }
}

void RequestPace::CheckRoomFor(std::size_t calls) {
  if (calls == 0) return;
  const Time now = clock_();
  std::deque<Time> made;
  if (ledger_ >= 0) {
    const LedgerLock lock(ledger_);
    bool dropped = false;
    if (!lock.Held() || !ReadLedger(made, now, dropped)) made.clear();
  } else {
    made = made_;
  }
  for (const RequestLimit& limit : limits_) {
    if (limit.per <= watch_.longest) continue;  // waited out as the run goes
    const std::string named = LimitsText(std::span(&limit, 1));
    const std::string asked = "deze run vraagt " + std::to_string(calls) + " keer iets aan Open-Meteo";
    if (calls > limit.calls) {
      throw FetchError(asked + ", meer dan de grens van " + named +
                           " toelaat; vraag minder tegelijk (minder plaatsen of dagen, of een grover --raster)",
                       false);
    }
    const auto first = std::lower_bound(made.begin(), made.end(), now - limit.per,
                                        [](Time at, Time from) { return at <= from; });
    const auto inWindow = static_cast<std::size_t>(made.end() - first);
    if (inWindow + calls <= limit.calls) continue;
    const std::size_t room = limit.calls - std::min(inWindow, limit.calls);
    // The request that must leave the window to make room for them all.
    const Time allowed = *(first + static_cast<std::ptrdiff_t>(calls - room - 1)) + limit.per;
    throw FetchError(asked + "; de grens van " + named + " laat er nu nog " + std::to_string(room) +
                         " toe (door alle runs samen), genoeg pas om " + MomentText(allowed) + ", over " +
                         WaitText(allowed - now) + ". Probeer het dan opnieuw; er is nog niets gevraagd",
                     false);
  }
}

RequestPace::Room RequestPace::Allowed(const std::deque<Time>& made, Time now, std::size_t weight) const {
  Room room{now};
  for (const RequestLimit& limit : limits_) {
    const auto inWindow = static_cast<std::size_t>(
        made.end() - std::lower_bound(made.begin(), made.end(), now - limit.per,
                                      [](Time at, Time from) { return at <= from; }));
    if (inWindow + weight > limit.calls) {
      // The last call that must leave the window to make room.
      const Time allowed = made[made.size() + weight - limit.calls - 1] + limit.per;
      if (allowed > room.allowed) room = {allowed, &limit};
    }
  }
  return room;
}

RequestPace::Room RequestPace::CountIfRoom(Time now, std::size_t weight) {
  if (ledger_ >= 0) {
    const LedgerLock lock(ledger_);
    std::deque<Time> made;
    bool dropped = false;
    if (lock.Held() && ReadLedger(made, now, dropped)) {
      const Room room = Allowed(made, now, weight);
      if (room.allowed <= now) WriteLedger(made, now, weight, dropped);
      return room;
    }
    Unusable("kan niet gelezen of vergrendeld worden");
  }
  while (!made_.empty() && now - made_.front() >= longest_) made_.pop_front();
  const Room room = Allowed(made_, now, weight);
  if (room.allowed <= now) made_.insert(made_.end(), weight, now);
  return room;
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
  std::size_t unread = 0;
  std::string_view rest(bytes.data(), got);
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(rest.size(), end + 1));
    if (line.ends_with('\r')) line.remove_suffix(1);  // written on another system
    long long count = 0;
    const auto [at, error] = std::from_chars(line.data(), line.data() + line.size(), count);
    const Time time{milliseconds{count}};
    // Times past the longest limit are forgotten; lines that are no time,
    // and times to come (a clock set back), too, and said once.
    const bool odd = error != std::errc{} || at != line.data() + line.size() || time > now + std::chrono::minutes{1};
    if (odd || time <= now - longest_) {
      dropped = true;
      if (odd && !line.empty()) ++unread;
      continue;
    }
    made.push_back(time);
  }
  if (unread > 0 && !unreadSaid_ && watch_.notice) {
    unreadSaid_ = true;
    watch_.notice(ledgerPath_ + ": " + std::to_string(unread) +
                  (unread == 1 ? " regel die geen tijdstip is of in de toekomst ligt, is"
                               : " regels die geen tijdstip zijn of in de toekomst liggen, zijn") +
                  " weggelaten; de andere verzoeken tellen mee");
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
