// Fetched hourly data kept on disk, one file per station, year and set of
// columns asked, holding only days that will not change any more. A file is
// itself an hourly record:
//   # dagwaarde: uurgegevens van het KNMI, dagen 20240101-20240630 20240801-20241207
//   # 260         5.180       52.100       1.90  De Bilt
//   # STN,YYYYMMDD,   HH,   FH,...
//     260,20240101,    1,   30,...
// A file that does not read whole and as its first line promises, or is no
// regular file of a sane size, holds nothing (and says so:
// CachedYear::damaged).
#pragma once

#include <chrono>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "day_ranges.h"
#include "hour_record.h"
#include "http_client.h"

namespace fetch {

struct CachedYear {
  std::vector<DayRange> held;  // joined
  std::string stationLine;     // may be empty
  std::string columnLine;
  std::map<std::chrono::sys_days, std::vector<std::string>> days;  // lines of held days
  bool damaged = false;  // something was there but did not read whole; it holds nothing
  std::string why;       // what was wrong with it
};

// Where the cache lives: `path`, made (mode 700) below `anchor`, a folder
// that must exist; never the home folder itself.
struct CacheFolder {
  std::string path;
  std::string anchor;
};

class HourlyCache {
 public:
  // `folder` empty: no cache, nothing kept.
  HourlyCache(const CacheFolder& folder, std::span<const records::Column> columns);

  // What the cache holds of the station's year; nothing when there is no
  // such file or it cannot be read.
  [[nodiscard]] CachedYear Load(int station, int year) const;

  // Replaces the file whole: a temporary file renamed over whatever is
  // there, so that no half file is ever left. Throws std::runtime_error.
  void Store(int station, int year, const CachedYear& cached) const;

  [[nodiscard]] std::string Path(int station, int year) const;

  // Whether there is a cache at all (a folder was given).
  [[nodiscard]] bool Enabled() const { return !folder_.empty(); }

 private:
  std::string folder_;  // of these columns
  std::string anchor_;
};

// $XDG_CACHE_HOME/dagwaarde (below XDG_CACHE_HOME's parent), or
// ~/.cache/dagwaarde (below the home folder).
[[nodiscard]] CacheFolder DefaultCacheFolder();

// The most bytes a cache file may have: the most an answer may have.
inline constexpr std::size_t kMaxCacheBytes = kMaxAnswerBytes;

}  // namespace fetch
