#include "hourly_cache.h"

#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "output_file.h"
#include "system_error.h"
#include "hourly_reader.h"
#include "knmi_answer.h"
#include "line_parser.h"

namespace fetch {
namespace {

constexpr std::string_view kFirstLine = "# dagwaarde: uurgegevens van het KNMI, dagen ";

// Holds off the signals that end a run, for as long as it lives.
class InterruptionsHeld {
 public:
  InterruptionsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~InterruptionsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  InterruptionsHeld(const InterruptionsHeld&) = delete;
  InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

HourlyCache::HourlyCache(std::string folder, std::span<const records::Column> columns) {
  std::string names;
  for (records::Column column : columns) {
    if (!names.empty()) names += '-';
    names += records::kColumnNames[column];
  }
  folder_ = std::move(folder) + "/knmi-uurgegevens/" + names;
}

std::string HourlyCache::Path(int station, int year) const {
  return folder_ + "/" + std::to_string(station) + "/" + std::to_string(year) + ".txt";
}

// A cache file is never trusted: unless it reads whole and as its first
// line promises (every held day's 24 hours in order, as many fields as the
// column line names, nothing else), it holds nothing.
CachedYear HourlyCache::Load(int station, int year) const {
  std::ifstream file(Path(station, year), std::ios::binary);
  if (!file) return {};
  CachedYear damaged;
  damaged.damaged = true;
  std::string line;
  if (!std::getline(file, line) || !line.starts_with(kFirstLine)) return damaged;
  const auto held = ParseRanges(std::string_view(line).substr(kFirstLine.size()));
  if (!held) return damaged;
  CachedYear cached;
  cached.held = *held;
  while (std::getline(file, line) && !records::HourlyReader::IsColumnLine(line)) {
    if (IsStationLine(line, station)) cached.stationLine = line;
  }
  if (!file) return damaged;
  cached.columnLine = line;
  const auto fields = [](std::string_view text) { return std::count(text.begin(), text.end(), ','); };
  const auto columns = fields(cached.columnLine);
  const auto isHeld = [&cached](std::chrono::sys_days day) {
    return std::any_of(cached.held.begin(), cached.held.end(),
                       [day](const DayRange& run) { return run.first <= day && day <= run.last; });
  };
  while (std::getline(file, line)) {
    const std::size_t comma = line.find(',');
    const auto day = comma == std::string::npos ? std::nullopt
                                                : ParseDay(records::TrimBlanks(
                                                      std::string_view(line).substr(comma + 1, 8)));
    if (!day || fields(line) != columns || !isHeld(*day) ||
        records::TrimBlanks(std::string_view(line).substr(0, comma)) != std::to_string(station)) {
      return damaged;
    }
    std::vector<std::string>& hours = cached.days[*day];
    const std::size_t hourAt = line.find(',', comma + 1);
    const std::size_t hourEnd = line.find(',', hourAt + 1);
    if (hourAt == std::string::npos ||
        records::TrimBlanks(std::string_view(line).substr(hourAt + 1, hourEnd - hourAt - 1)) !=
            std::to_string(hours.size() + 1)) {
      return damaged;
    }
    hours.push_back(line);
  }
  for (const DayRange& run : cached.held) {
    for (auto day = run.first; day <= run.last; day += std::chrono::days{1}) {
      const auto hours = cached.days.find(day);
      if (hours == cached.days.end() || hours->second.size() != 24) return damaged;
    }
  }
  return cached;
}

void HourlyCache::Store(int station, int year, const CachedYear& cached) const {
  const std::string path = Path(station, year);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error) throw std::runtime_error(path + ": kan de map niet maken: " + records::SystemErrorText(error.value()));
  const InterruptionsHeld held;
  records::OutputFile file(path);
  std::FILE* out = file.Stream();
  std::fprintf(out, "%s%s\n", kFirstLine.data(), RangesText(cached.held).c_str());
  if (!cached.stationLine.empty()) std::fprintf(out, "%s\n", cached.stationLine.c_str());
  std::fprintf(out, "%s\n", cached.columnLine.c_str());
  for (const auto& [day, lines] : cached.days) {
    for (const std::string& line : lines) std::fprintf(out, "%s\n", line.c_str());
  }
  file.Commit();
}

std::string DefaultCacheFolder() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
    return std::string(cache) + "/dagwaarde";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = ::getpwuid(::getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr) throw std::runtime_error("geen map voor de cache (HOME is niet gezet)");
  return std::string(home) + "/.cache/dagwaarde";
}

}  // namespace fetch
