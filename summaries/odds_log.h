// The log of the odds: every --kansen run keeps its rows, with the model run
// of the ensemble they come from and the minute they were asked, one file
// per station or place in $XDG_DATA_HOME/dagwaarde/kansen (by default
// ~/.local/share/dagwaarde/kansen). It is data, not a cache: never pruned,
// only added to.
//
// Several runs may meet on one file (a morning job and a hand-made run):
// each holds the file's lock (flock, released by the system when a process
// dies) for its whole read-and-add. A run appends its lines with one write
// and syncs them; a failed append cuts the file back to the length it had.
// Adding costs what is added, not what the file holds, and the file keeps
// its owner and mode. Within one model run a station's day and variant is
// logged once. A file is read as any file the program keeps for itself: a
// regular file of a sane size, never a link.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "odds_check.h"

namespace summaries {

// Where the log lives: `path`, made (mode 700 from "dagwaarde" on) below
// `anchor`, which must exist. Both empty when there is no home folder.
struct OddsLogFolder {
  std::string path;
  std::string anchor;
};
[[nodiscard]] OddsLogFolder DefaultOddsLogFolder();

// The most bytes a log file may have: years of daily runs.
inline constexpr std::size_t kMaxOddsLogBytes = std::size_t{512} << 20;

// The first field names the model run ("onbekend" when the service could
// not say which; `gemaakt` then is the time of asking, which stands in).
inline constexpr std::string_view kOddsLogHeader =
    "run,gemaakt,station,datum,versie,leden,aantal_1,aantal_2,aantal_3,aantal_4,aantal_5,"
    "aantal_6,aantal_7,aantal_8,aantal_9,aantal_10";
// The log's first shape, without the model run; still read, and turned
// into the present one when a run adds to it.
inline constexpr std::string_view kOddsLogFirstHeader =
    "gemaakt,station,datum,versie,leden,aantal_1,aantal_2,aantal_3,aantal_4,aantal_5,aantal_6,"
    "aantal_7,aantal_8,aantal_9,aantal_10";

// The file of a station: "station-260.csv"; of a place, by its degrees:
// "plaats-52.1000-5.1800.csv".
[[nodiscard]] std::string OddsLogName(int station);
[[nodiscard]] std::string OddsLogName(double latitude, double longitude);

// Which model run a run's odds come from, and when they were asked. Where
// the service said from which minute it serves the run (`servedSince`), odds
// logged without a run but asked from then until `made` came from it too.
struct OddsIssue {
  std::optional<std::chrono::sys_time<std::chrono::minutes>> run;
  std::chrono::sys_time<std::chrono::minutes> made;
  std::optional<std::chrono::sys_time<std::chrono::minutes>> servedSince{};
};

// The log's lines of a run's odds.
[[nodiscard]] std::string OddsLogLines(const std::vector<DayOdds>& odds, const OddsIssue& issue);

// What AddToOddsLog did: how many days it added, and how many the file
// already held of the same model run.
struct OddsLogAdded {
  std::size_t added = 0;
  std::size_t held = 0;
};

// The file `name` of the log held for adding: opened (made when it is not
// there), turned into the present shape, and locked until the hold goes,
// so that a run takes its turn before it puts its outputs in place. Runs
// that hold several files take them in the order of their names. Throws
// std::runtime_error naming the file.
class OddsLogHold {
 public:
  OddsLogHold(const OddsLogFolder& folder, const std::string& name);
  ~OddsLogHold();
  OddsLogHold(const OddsLogHold&) = delete;
  OddsLogHold& operator=(const OddsLogHold&) = delete;

  // Adds the odds, leaving out the days and variants the file already holds
  // of the same issue (of a station's file: of the same station), also where
  // they were logged without the run while it was served. Throws
  // std::runtime_error naming the file; the file is then as it was.
  OddsLogAdded Add(const std::vector<DayOdds>& odds, const OddsIssue& issue);

 private:
  struct Held;
  std::unique_ptr<Held> held_;
};

// Holds the file `name` and adds the odds to it.
OddsLogAdded AddToOddsLog(const OddsLogFolder& folder, const std::string& name,
                          const std::vector<DayOdds>& odds, const OddsIssue& issue);

// What the file `name` holds, in its order; nothing when there is none. A
// file that cannot be read, and lines that cannot, are told to `notice`
// and passed over.
[[nodiscard]] std::vector<LoggedOdds> ReadOddsLog(
    const OddsLogFolder& folder, const std::string& name,
    const std::function<void(const std::string&)>& notice);

}  // namespace summaries
