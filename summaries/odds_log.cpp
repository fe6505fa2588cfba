#include "odds_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "csv_writer.h"
#include "own_file.h"
#include "signal_cleanup.h"
#include "system_error.h"

namespace summaries {
namespace {

using Minutes = std::chrono::sys_time<std::chrono::minutes>;

constexpr std::string_view kUnknownRun = "onbekend";
constexpr std::string_view kPlacePrefix = "plaats-";

std::string Path(const OddsLogFolder& folder, const std::string& name) {
  return folder.path + '/' + name;
}

[[noreturn]] void Fail(const std::string& path, const std::string& what, int error) {
  throw std::runtime_error(path + ": " + what + ": " + care::SystemErrorText(error));
}

// A whole number of at most six digits.
std::optional<int> Count(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<scoring::TScoreVariant> VariantOf(std::string_view code) {
  for (const scoring::TScoreVariant variant :
       {scoring::TScoreVariant::svNMB, scoring::TScoreVariant::svWOL,
        scoring::TScoreVariant::svZon}) {
    if (records::VariantCode(variant) == code) return variant;
  }
  return std::nullopt;
}

std::optional<std::chrono::sys_days> DayOf(std::string_view text) {
  const auto made = ParseMade(std::string(text) + " 00:00");
  if (!made) return std::nullopt;
  return std::chrono::floor<std::chrono::days>(*made);
}

std::string RunText(const std::optional<Minutes>& run) {
  return run ? MadeText(*run) : std::string(kUnknownRun);
}

// A line without the carriage return a Windows editor ends it with.
std::string_view WithoutReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// One line of the log, of either shape; none when it is not one.
std::optional<LoggedOdds> ReadLine(std::string_view line) {
  line = WithoutReturn(line);
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    const std::size_t comma = line.find(',', at);
    fields.push_back(
        line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  LoggedOdds logged;
  std::size_t first = 0;  // of `gemaakt`
  if (fields.size() == 16) {
    if (fields[0] != kUnknownRun) {
      logged.run = ParseMade(fields[0]);
      if (!logged.run) return std::nullopt;
    }
    first = 1;
  } else if (fields.size() != 15) {
    return std::nullopt;
  }
  const auto made = ParseMade(fields[first]);
  const auto station = Count(fields[first + 1]);
  const auto date = DayOf(fields[first + 2]);
  const auto variant = VariantOf(fields[first + 3]);
  const auto members = Count(fields[first + 4]);
  if (!made || !station || !date || !variant || !members) return std::nullopt;
  logged.made = *made;
  logged.odds.station = *station;
  logged.odds.date = *date;
  logged.odds.variant = *variant;
  logged.odds.grades.members = *members;
  for (std::size_t g = 0; g < 10; ++g) {
    const auto count = Count(fields[first + 5 + g]);
    if (!count) return std::nullopt;
    logged.odds.grades.of[g] = *count;
  }
  if (logged.odds.grades.Scored() > logged.odds.grades.members) return std::nullopt;
  return logged;
}

bool IsHeader(std::string_view line) {
  line = WithoutReturn(line);
  return line == kOddsLogHeader || line == kOddsLogFirstHeader;
}

// Reads `size` bytes from `offset`; throws naming `path`.
std::string ReadAt(int fd, off_t offset, std::size_t size, const std::string& path) {
  std::string bytes(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, bytes.data() + got, size - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(path, "kan niet lezen", errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A log file opened and locked: exclusively to add to it, shared to read
// it. The lock is on the file at the path when it was taken: a file renamed
// over it meanwhile (a rewrite into the present shape) is opened again.
class LockedLog {
 public:
  // Without `create`, a file that is not there leaves fd() at -1. Throws
  // std::runtime_error for anything at the path that is not a regular file.
  LockedLog(std::string path, bool create) : path_(std::move(path)) {
    const int flags = (create ? O_RDWR | O_APPEND | O_CREAT : O_RDONLY) | O_NOFOLLOW |
                      O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    while (true) {
      fd_ = ::open(path_.c_str(), flags, 0600);
      if (fd_ < 0) {
        if (errno == ENOENT && !create) return;
        if (errno == ELOOP) throw std::runtime_error(path_ + ": een koppeling, geen gewoon bestand");
        Fail(path_, "kan niet openen", errno);
      }
      if (::fstat(fd_, &status_) != 0) Refuse("kan niet openen: " + care::SystemErrorText(errno));
      if (!S_ISREG(status_.st_mode)) Refuse("geen gewoon bestand");
      while (::flock(fd_, create ? LOCK_EX : LOCK_SH) != 0) {
        if (errno != EINTR) Refuse("kan niet vergrendelen: " + care::SystemErrorText(errno));
      }
      struct stat now {};
      if (::fstat(fd_, &status_) == 0 && ::lstat(path_.c_str(), &now) == 0 &&
          now.st_dev == status_.st_dev && now.st_ino == status_.st_ino) {
        break;
      }
      ::close(fd_);  // replaced while we waited: the lock is on the new file
    }
  }
  ~LockedLog() {
    if (fd_ >= 0) ::close(fd_);  // and with it the lock
  }
  LockedLog(const LockedLog&) = delete;
  LockedLog& operator=(const LockedLog&) = delete;

  [[nodiscard]] int fd() const { return fd_; }
  // The size now: a hold may add more than once.
  [[nodiscard]] off_t Size() const {
    struct stat now {};
    return ::fstat(fd_, &now) == 0 ? now.st_size : status_.st_size;
  }
  [[nodiscard]] const struct stat& Status() const { return status_; }

 private:
  [[noreturn]] void Refuse(const std::string& why) {
    ::close(fd_);
    fd_ = -1;
    throw std::runtime_error(path_ + ": " + why);
  }

  std::string path_;
  int fd_ = -1;
  struct stat status_ {};
};

// What one model run's odds are held by: the day and variant, and the
// station in a station's file (a place's file is the place, whatever number
// its lines carry).
using DayKey = std::tuple<int, std::chrono::sys_days, scoring::TScoreVariant>;
DayKey KeyOf(const DayOdds& odds, bool place) {
  return {place ? 0 : odds.station, odds.date, odds.variant};
}

// A run adds its lines within this time of asking for them: the log is
// read back only this far before the run's own model run.
constexpr std::chrono::hours kAddedWithin{24};

// Longer than any line of the log: a stretch without a line end longer
// than this is passed over as it is read, never gathered.
constexpr std::size_t kLongestLine = 4096;
// A stretch without a line end this long is damage (after a power cut a
// file can end in a run of NUL bytes), which no run wrote: reading back
// ends there, so that a damaged log costs no more than a whole one.
constexpr std::size_t kDamage = std::size_t{1} << 20;

// Calls `line` with each line of the log from the last to the first, until
// it returns false or reading back meets damage. Each byte is read at most
// once, whatever the lines hold.
void LinesBackward(const LockedLog& log, const std::string& path,
                   const std::function<bool(std::string_view)>& line) {
  constexpr off_t kBlock = 1 << 16;
  std::string tail;         // the start of the line the later blocks ended
  std::size_t stretch = 0;  // that line's length so far
  for (off_t end = log.Size(); end > 0;) {
    const off_t start = std::max<off_t>(0, end - kBlock);
    const std::string block = ReadAt(log.fd(), start, static_cast<std::size_t>(end - start), path);
    end = start;
    std::string_view rest(block);
    for (std::size_t cut; (cut = rest.rfind('\n')) != std::string_view::npos;) {
      const std::string_view last = rest.substr(cut + 1);
      rest.remove_suffix(rest.size() - cut);
      const bool whole = stretch + last.size() <= kLongestLine;
      if (whole && !(tail.empty() ? line(last) : line(std::string(last) + tail))) return;
      tail.clear();
      stretch = 0;
    }
    // The block's first line may begin in the block before.
    stretch += rest.size();
    if (stretch <= kLongestLine) {
      tail.insert(0, rest);
    } else if (stretch > kDamage) {
      return;
    } else {
      tail.clear();
    }
  }
  if (stretch <= kLongestLine) line(tail);
}

// The days and variants the log holds of the issue `issue`: of its model
// run (also logged without it while the run was served), or with the run
// unknown, of the same minute of asking. Read from the
// end back to the lines asked well before the issue: the log is added to
// in the order runs finish, each soon after it asked.
std::set<DayKey> HeldOfIssue(const LockedLog& log, const OddsIssue& issue, bool place,
                             const std::string& path) {
  std::set<DayKey> held;
  const Minutes issued = issue.run.value_or(issue.made);
  LinesBackward(log, path, [&](std::string_view text) {
    const auto logged = ReadLine(text);
    if (!logged) return true;
    const bool sameRun = logged->run == issue.run && (issue.run || logged->made == issue.made);
    const bool whileServed = issue.run && !logged->run && issue.servedSince &&
                             logged->made >= *issue.servedSince && logged->made <= issue.made;
    if (sameRun || whileServed) held.insert(KeyOf(logged->odds, place));
    return logged->made >= issued - kAddedWithin;
  });
  return held;
}

// Removes the temporary files of this log that a killed run left: its own
// rewrites' and the unnamed ones of the log's first version (which wrote
// the whole file each time). Runs only under the file's lock.
void RemoveLeftovers(const OddsLogFolder& folder, const std::string& name) {
  const std::string own = "." + name + ".tijdelijk.";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path, error)) {
    const std::string file = entry.path().filename().string();
    struct stat status {};
    if ((file.starts_with(own) || file.starts_with(".tijdelijk.")) &&
        ::lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      ::unlink(entry.path().c_str());
    }
  }
}

// Rewrites a log of the first shape into the present one (the model run
// unknown on every line), keeping its owner and mode; the file is replaced
// whole, so a run that dies meanwhile leaves it as it was.
void RewriteFirstShape(const OddsLogFolder& folder, const std::string& name, const LockedLog& log) {
  const std::string path = Path(folder, name);
  const std::string old = ReadAt(log.fd(), 0, static_cast<std::size_t>(log.Size()), path);
  std::string bytes;
  bytes.reserve(old.size() + old.size() / 8);
  bytes.append(kOddsLogHeader).push_back('\n');
  std::string_view rest(old);
  rest.remove_prefix(std::min(rest.size(), kOddsLogFirstHeader.size() + 1));
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(rest.size(), end + 1));
    if (line.empty()) continue;
    // A line of neither shape stays as it was, to be passed over as ever.
    if (std::count(line.begin(), line.end(), ',') == 14) bytes.append(kUnknownRun).push_back(',');
    bytes.append(line).push_back('\n');
  }
  std::string temporary = folder.path + "/" + "." + name + ".tijdelijk.XXXXXX";
  int fd = -1;
  int slot = -1;
  {
    const care::SignalsHeld held;
    fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) Fail(path, "kan niet herschrijven", errno);
    slot = care::RememberTemporary(temporary);
  }
  int error = 0;
  const care::FileSizeLimitAsError sizeLimitSaid;
  if (!WriteAll(fd, bytes)) error = errno != 0 ? errno : EIO;
  if (error == 0 && ::fchmod(fd, log.Status().st_mode & 07777) != 0) error = errno;
  if (error == 0 && ::fchown(fd, log.Status().st_uid, log.Status().st_gid) != 0 && errno != EPERM) {
    error = errno;
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  const care::SignalsHeld held;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  care::ForgetTemporary(slot);
  if (error != 0) Fail(path, "kan niet herschrijven", error);
}

// Whether the log starts with its first shape's header.
bool OfFirstShape(const LockedLog& log, const std::string& path) {
  if (log.Size() < static_cast<off_t>(kOddsLogFirstHeader.size())) return false;
  const std::string head = ReadAt(log.fd(), 0, kOddsLogFirstHeader.size() + 1, path);
  return head == std::string(kOddsLogFirstHeader) + '\n';
}

}  // namespace

OddsLogFolder DefaultOddsLogFolder() {
  const care::UserFolder folder = care::UserFolderFor("XDG_DATA_HOME", ".local/share", "dagwaarde/kansen");
  return {folder.path, folder.anchor};
}

std::string OddsLogName(int station) { return "station-" + std::to_string(station) + ".csv"; }

std::string OddsLogName(double latitude, double longitude) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%.4f-%.4f.csv", kPlacePrefix.data(), latitude, longitude);
  return name;
}

std::string OddsLogLines(const std::vector<DayOdds>& odds, const OddsIssue& issue) {
  std::string lines;
  const std::string prefix = RunText(issue.run) + ',' + MadeText(issue.made) + ',';
  for (const DayOdds& day : odds) {
    lines += prefix + std::to_string(day.station) + ',' + records::ShownDate(day.date) + ',' +
             std::string(records::VariantCode(day.variant)) + ',' + std::to_string(day.grades.members);
    for (const int count : day.grades.of) lines += ',' + std::to_string(count);
    lines += '\n';
  }
  return lines;
}

struct OddsLogHold::Held {
  std::string path;
  bool place = false;
  std::unique_ptr<LockedLog> log;
};

OddsLogHold::OddsLogHold(const OddsLogFolder& folder, const std::string& name)
    : held_(std::make_unique<Held>()) {
  if (folder.path.empty()) {
    throw std::runtime_error("geen map voor het logboek van de kansen (HOME is niet gezet)");
  }
  held_->path = Path(folder, name);
  held_->place = name.starts_with(kPlacePrefix);
  care::MakeOwnFolders(folder.anchor, folder.path);
  bool rewritten = false;
  while (true) {
    held_->log = std::make_unique<LockedLog>(held_->path, true);
    RemoveLeftovers(folder, name);
    if (rewritten || !OfFirstShape(*held_->log, held_->path)) return;
    RewriteFirstShape(folder, name, *held_->log);
    rewritten = true;  // and lock the file now at the path
  }
}

// A file the hold made and nothing was added to goes again, under the lock:
// a run that fails adds nothing, not even an empty file. A run waiting for
// it then finds it gone and makes its own.
OddsLogHold::~OddsLogHold() {
  if (held_->log && held_->log->fd() >= 0 && held_->log->Size() == 0) {
    ::unlink(held_->path.c_str());
  }
}

OddsLogAdded OddsLogHold::Add(const std::vector<DayOdds>& odds, const OddsIssue& issue) {
  const LockedLog& log = *held_->log;
  const std::string& path = held_->path;
  const bool place = held_->place;
  OddsLogAdded result;
  std::vector<DayOdds> fresh;
  const std::set<DayKey> logged = HeldOfIssue(log, issue, place, path);
  for (DayOdds day : odds) {
    // A place's lines carry no number of their own: its file names it.
    if (place) day.station = 0;
    if (logged.count(KeyOf(day, place)) > 0) {
      ++result.held;
    } else {
      fresh.push_back(day);
    }
  }
  result.added = fresh.size();
  if (fresh.empty()) return result;
  const off_t size = log.Size();
  std::string bytes;
  if (size == 0) {
    bytes.append(kOddsLogHeader).push_back('\n');
  } else if (ReadAt(log.fd(), size - 1, 1, path) != "\n") {
    bytes.push_back('\n');  // a last line without its end (a hand edit) stays a line of its own
  }
  bytes += OddsLogLines(fresh, issue);
  if (static_cast<std::size_t>(size) + bytes.size() > kMaxOddsLogBytes) {
    throw std::runtime_error(path + ": het logboek is vol (" + std::to_string(kMaxOddsLogBytes >> 20) +
                             " MB); bewaar het elders en begin een nieuw");
  }
  // Past the file-size limit too, the write fails and is cut back.
  const care::FileSizeLimitAsError sizeLimitSaid;
  if (!WriteAll(log.fd(), bytes) || ::fsync(log.fd()) != 0) {
    const int error = errno != 0 ? errno : EIO;
    const care::SignalsHeld signalsHeld;
    if (::ftruncate(log.fd(), size) == 0) ::fsync(log.fd());
    Fail(path, "schrijven mislukt", error);
  }
  return result;
}

OddsLogAdded AddToOddsLog(const OddsLogFolder& folder, const std::string& name,
                          const std::vector<DayOdds>& odds, const OddsIssue& issue) {
  return OddsLogHold(folder, name).Add(odds, issue);
}

std::vector<LoggedOdds> ReadOddsLog(const OddsLogFolder& folder, const std::string& name,
                                    const std::function<void(const std::string&)>& notice) {
  std::vector<LoggedOdds> logged;
  if (folder.path.empty()) return logged;
  const std::string path = Path(folder, name);
  std::string bytes;
  try {
    const LockedLog log(path, false);
    if (log.fd() < 0) return logged;
    if (static_cast<std::size_t>(log.Size()) > kMaxOddsLogBytes) {
      notice(path + ": groter dan " + std::to_string(kMaxOddsLogBytes >> 20) + " MB; niet gelezen");
      return logged;
    }
    bytes = ReadAt(log.fd(), 0, static_cast<std::size_t>(log.Size()), path);
  } catch (const std::runtime_error& error) {
    notice(std::string(error.what()) + "; niet gelezen");
    return logged;
  }
  std::size_t unreadable = 0;
  std::size_t firstUnreadable = 0;
  std::size_t number = 0;
  const std::string_view view = bytes;
  for (std::size_t at = 0; at < view.size();) {
    std::size_t end = view.find('\n', at);
    if (end == std::string_view::npos) end = view.size();
    const std::string_view line = view.substr(at, end - at);
    at = end + 1;
    ++number;
    if (number == 1 && IsHeader(line)) continue;
    if (auto read = ReadLine(line)) {
      logged.push_back(*read);
    } else if (unreadable++ == 0) {
      firstUnreadable = number;
    }
  }
  if (unreadable > 0) {
    notice(path + ": " + std::to_string(unreadable) + (unreadable == 1 ? " regel" : " regels") +
           " onleesbaar (de eerste: regel " + std::to_string(firstUnreadable) + "); overgeslagen");
  }
  return logged;
}

}  // namespace summaries
