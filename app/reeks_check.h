// dagwaarde-reeks --toets, as a source: the past runs of the forecast
// (Open-Meteo's Single Runs API) and the observed days (KNMI, as --ophalen
// fetches them), fetched by the helper one after the other and scored as
// files are; the check's product pairs them.
#pragma once

#include <string>
#include <vector>

#include "reeks_sources.h"
#include "run_plan.h"
#include "terminal.h"

struct CheckedDays {
  // What is missing (days without observations, days without a forecast at
  // a lead) and the unusable values, to be said.
  std::vector<std::string> missing;
  bool defaultModelUsed = false;  // a forecast day rests on Open-Meteo's default model
};

// Fetches and scores the runs, then the observations, into `sink`: a
// forecast day with its lead, an observed day without. Throws HelperFailed
// when a helper failed (it said why), std::runtime_error on other failures.
[[nodiscard]] CheckedDays CheckForecasts(const RunPlan& plan, const ScoredDaySink& sink,
                                         Terminal& terminal);
