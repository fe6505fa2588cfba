// Where a run's hourly records come from: files, KNMI's service
// (--ophalen), the forecast (--verwachting), the members of an ensemble
// (--kansen), past runs of the forecast with the days observed since
// (--toets), or the log of the odds with the days observed and the climate
// (--toets --kansen). Each source is started the same
// way, hands its records to the scorer and every scored day to the run's
// product, and ends with its helpers' ends said.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "run_plan.h"
#include "scored_day.h"
#include "series.h"
#include "terminal.h"

namespace run {

// What a source leaves besides its days.
struct SourceEnd {
  std::map<int, records::StationInfo> stations;  // names for pictures
  std::string pictureSource;                     // the picture's source line
  // Lines said once the outputs are in place: what is missing, unusable
  // values.
  std::vector<std::string> afterwords;
  // None of the stations asked is in the input: nothing is written (exit
  // status 1), and `afterwords` says why.
  bool nothingFound = false;
  // The ensemble's model run the odds come from (UT); none when the service
  // could not say.
  std::optional<std::chrono::sys_time<std::chrono::minutes>> modelRun;
  // The minute from which the service serves that run, where it said so.
  std::optional<std::chrono::sys_time<std::chrono::minutes>> runServedSince;
};

class Source {
 public:
  virtual ~Source() = default;
  // Scores every day into `sink`, and hands odds from the log to `odds`.
  // Throws HelperFailed when a helper failed, std::runtime_error
  // (InputError, ...) on other failures.
  virtual SourceEnd Score(const ScoredDaySink& sink, const OddsSink& odds, Terminal& terminal) = 0;
};

// The plan's source; `started` is when the run began (the forecast's hour).
[[nodiscard]] std::unique_ptr<Source> MakeSource(const plan::RunPlan& plan,
                                                 std::chrono::system_clock::time_point started);

}  // namespace run
