#include "hourly_cache.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "own_file.h"
#include "system_error.h"
#include "hourly_reader.h"
#include "knmi_answer.h"
#include "line_parser.h"

namespace fetch {
namespace {

constexpr std::string_view kFirstLine = "# dagwaarde: uurgegevens van het KNMI, dagen ";

// The lines of a text, as getline gives them.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}
  bool Next(std::string_view& line) {
    if (rest_.empty()) return false;
    const std::size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return true;
  }

 private:
  std::string_view rest_;
};

}  // namespace

HourlyCache::HourlyCache(const CacheFolder& folder, std::span<const records::Column> columns)
    : anchor_(folder.anchor) {
  if (folder.path.empty()) return;
  std::string names;
  for (records::Column column : columns) {
    if (!names.empty()) names += '-';
    names += records::kColumnNames[column];
  }
  folder_ = folder.path + "/knmi-uurgegevens/" + names;
}

std::string HourlyCache::Path(int station, int year) const {
  return folder_ + "/" + std::to_string(station) + "/" + std::to_string(year) + ".txt";
}

// A cache file is never trusted: unless it reads whole and as its first
// line promises (every held day's 24 hours in order, as many fields as the
// column line names, nothing else), it holds nothing.
CachedYear HourlyCache::Load(int station, int year) const {
  if (folder_.empty()) return {};
  const care::OwnFileRead file = care::ReadOwnFile(Path(station, year), kMaxCacheBytes);
  if (file.outcome == care::OwnFileRead::Outcome::kAbsent) return {};
  CachedYear damaged;
  damaged.damaged = true;
  damaged.why = file.why;
  if (file.outcome == care::OwnFileRead::Outcome::kRefused) return damaged;
  Lines lines(file.bytes);
  std::string_view line;
  if (!lines.Next(line) || !line.starts_with(kFirstLine)) return damaged;
  const auto held = ParseRanges(line.substr(kFirstLine.size()));
  if (!held) return damaged;
  CachedYear cached;
  cached.held = *held;
  bool columnLine = false;
  while (lines.Next(line)) {
    if (records::HourlyReader::IsColumnLine(line)) {
      columnLine = true;
      break;
    }
    if (IsStationLine(line, station)) cached.stationLine = line;
  }
  if (!columnLine) return damaged;
  cached.columnLine = line;
  const auto fields = [](std::string_view text) { return std::count(text.begin(), text.end(), ','); };
  const auto columns = fields(cached.columnLine);
  const auto isHeld = [&cached](std::chrono::sys_days day) {
    return std::any_of(cached.held.begin(), cached.held.end(),
                       [day](const DayRange& run) { return run.first <= day && day <= run.last; });
  };
  while (lines.Next(line)) {
    const std::size_t comma = line.find(',');
    const auto day = comma == std::string_view::npos
                         ? std::nullopt
                         : ParseDay(records::TrimBlanks(line.substr(comma + 1, 8)));
    if (!day || fields(line) != columns || !isHeld(*day) ||
        records::TrimBlanks(std::string_view(line).substr(0, comma)) != std::to_string(station)) {
      return damaged;
    }
    std::vector<std::string>& hours = cached.days[*day];
    const std::size_t hourAt = line.find(',', comma + 1);
    const std::size_t hourEnd = line.find(',', hourAt + 1);
    if (hourAt == std::string_view::npos ||
        records::TrimBlanks(line.substr(hourAt + 1, hourEnd - hourAt - 1)) !=
            std::to_string(hours.size() + 1)) {
      return damaged;
    }
    hours.emplace_back(line);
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
  if (folder_.empty()) return;
  const std::string path = Path(station, year);
  care::MakeOwnFolders(anchor_.empty() ? folder_ : anchor_,
                          path.substr(0, path.rfind('/')));
  std::string text = std::string(kFirstLine) + RangesText(cached.held) + '\n';
  if (!cached.stationLine.empty()) text.append(cached.stationLine).append("\n");
  text.append(cached.columnLine).append("\n");
  for (const auto& [day, lines] : cached.days) {
    for (const std::string& line : lines) text.append(line).append("\n");
  }
  care::ReplaceOwnFile(path, text);
}

CacheFolder DefaultCacheFolder() {
  const care::UserFolder folder = care::UserFolderFor("XDG_CACHE_HOME", ".cache", "dagwaarde");
  return {folder.path, folder.anchor};
}

}  // namespace fetch
