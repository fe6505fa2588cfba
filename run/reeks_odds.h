// dagwaarde-reeks --kansen, as sources: the members of the UK Met Office's
// ensemble, fetched by the helper and each scored as a file is; and with
// --toets, the log of the odds beside the days observed since and the
// station's climate, fetched from KNMI as --ophalen fetches them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "reeks_check.h"
#include "run_plan.h"
#include "scored_day.h"
#include "terminal.h"

namespace run {

struct EnsembleDays {
  std::map<int, int> members;  // per place: the members of its answer
  // The model run the answers come from; none when the service could not
  // say.
  std::optional<std::chrono::sys_time<std::chrono::minutes>> modelRun;
  // The minute from which the service serves that run, where it said so.
  std::optional<std::chrono::sys_time<std::chrono::minutes>> runServedSince;
  // The unusable values, to be said.
  std::vector<std::string> afterwords;
};

// Fetches the ensemble at the plan's places and scores each member's days
// into `sink`, the place's number as the station and the member as the
// origin. Throws HelperFailed when the helper failed.
[[nodiscard]] EnsembleDays ScoreEnsemble(const plan::RunPlan& plan, const ScoredDaySink& sink,
                                         Terminal& terminal);

// Fetches and scores the days of 1991 t/m 2020 at each place's observer
// into `sink` as days of the climate, the place's number as the station:
// the month's normal beside the odds. A normal that cannot be had stops
// nothing: the lines returned say why (and which observer stands for a
// --plaats).
[[nodiscard]] std::vector<std::string> ScoreNormals(const plan::RunPlan& plan, const ScoredDaySink& sink,
                                                    Terminal& terminal);

// Reads the log's odds of the plan's places into `odds`, then fetches and
// scores the climate's years (a climate day) and the days observed in and
// just before the window into `sink`, at each place's observer.
[[nodiscard]] CheckedDays CheckOdds(const plan::RunPlan& plan, const ScoredDaySink& sink,
                                    const OddsSink& odds, Terminal& terminal);

}  // namespace run
