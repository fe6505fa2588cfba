// dagwaarde-reeks --toets, as a source: the past runs of the forecast
// (Open-Meteo's Single Runs API) and the observed days (KNMI, as --ophalen
// fetches them), fetched by the helper one after the other and scored as
// files are; the check's product pairs them.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "ophalen.h"
#include "run_plan.h"
#include "scored_day.h"
#include "terminal.h"

namespace run {

struct CheckedDays {
  // What is missing (days without observations, days without a forecast at
  // a lead) and the unusable values, to be said.
  std::vector<std::string> missing;
  bool defaultModelUsed = false;  // a forecast day rests on Open-Meteo's default model
  // Nothing to check: nothing was fetched, nothing is written, and
  // `missing` says why and what to do.
  bool nothingToCheck = false;
};

// Fetches the stations' days from `from` to `to` as --ophalen does and
// scores them into `sink` with `origin`. Throws HelperFailed when the
// fetcher failed.
[[nodiscard]] records::SeriesResult Observe(const plan::RunPlan& plan, const std::vector<int>& stations,
                                            std::chrono::sys_days from,
                                            std::chrono::sys_days to, const DayOrigin& origin,
                                            const ScoredDaySink& sink, const FetchFlags& flags,
                                            Terminal& terminal);

// "station 260 (De Bilt): geen waarnemingen op ...", per station with days
// the service had no data of.
[[nodiscard]] std::vector<std::string> ObservationGaps(const records::SeriesResult& seen);

// "3 ongeldige waarden niet gebruikt, de eerste: ..."; empty when there
// were none.
[[nodiscard]] std::string UnusableValues(const records::SeriesResult& result);

// Fetches and scores the runs, then the observations, into `sink`: a
// forecast day with its lead, an observed day without. Throws HelperFailed
// when a helper failed (it said why), std::runtime_error on other failures.
[[nodiscard]] CheckedDays CheckForecasts(const plan::RunPlan& plan, const ScoredDaySink& sink,
                                         Terminal& terminal);

}  // namespace run
