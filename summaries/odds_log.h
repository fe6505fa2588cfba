// The log of the odds: every --kansen run keeps its rows, with the hour it
// was made, one file per station or place in $XDG_DATA_HOME/dagwaarde/kansen
// (by default ~/.local/share/dagwaarde/kansen). It is data, not a cache:
// never pruned, only added to, each file replaced whole so that a run that
// fails leaves it as it was. It is read as any file the program keeps for
// itself: a regular file of a sane size, else not at all.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "odds_check.h"

namespace records {

// Where the log lives: `path`, made (mode 700 from "dagwaarde" on) below
// `anchor`, which must exist. Both empty when there is no home folder.
struct OddsLogFolder {
  std::string path;
  std::string anchor;
};
[[nodiscard]] OddsLogFolder DefaultOddsLogFolder();

// The most bytes a log file may have: years of hourly runs.
inline constexpr std::size_t kMaxOddsLogBytes = std::size_t{512} << 20;

inline constexpr std::string_view kOddsLogHeader =
    "gemaakt,station,datum,versie,leden,aantal_1,aantal_2,aantal_3,aantal_4,aantal_5,aantal_6,"
    "aantal_7,aantal_8,aantal_9,aantal_10";

// The file of a station: "station-260.csv"; of a place, by its degrees:
// "plaats-52.1000-5.1800.csv".
[[nodiscard]] std::string OddsLogName(int station);
[[nodiscard]] std::string OddsLogName(double latitude, double longitude);

// The log's lines of a run's odds made at `made`.
[[nodiscard]] std::string OddsLogLines(const std::vector<DayOdds>& odds,
                                       std::chrono::sys_time<std::chrono::minutes> made);

// Adds `lines` to the file `name`: what it held and the lines, written
// whole. Throws std::runtime_error naming the file.
void AddToOddsLog(const OddsLogFolder& folder, const std::string& name, const std::string& lines);

// What the file `name` holds; nothing when there is none. A file that
// cannot be read, and lines that cannot, are told to `notice` and passed
// over.
[[nodiscard]] std::vector<LoggedOdds> ReadOddsLog(
    const OddsLogFolder& folder, const std::string& name,
    const std::function<void(const std::string&)>& notice);

}  // namespace records
