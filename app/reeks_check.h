// dagwaarde-reeks --toets: how often a forecast grade turned out right. The
// observed days (KNMI, as --ophalen fetches them) and the past runs of the
// forecast (Open-Meteo's Single Runs API) are fetched by the helper one after
// the other, scored as files are, and paired by the records library.
#pragma once

#include <chrono>
#include <vector>

#include "command_line.h"
#include "forecast_check.h"
#include "reeks_arguments.h"
#include "series.h"
#include "terminal.h"

struct CheckPlan {
  std::vector<PlaceAsked> places;  // the stations, in number order
  std::chrono::sys_days from;      // the window
  std::chrono::sys_days to;
  int leads = 7;
  bool refresh = false;
  bool confirmed = false;  // --akkoord
};

// The options of --toets, checked: the window (default the 30 days ending
// yesterday, UT; not after yesterday), the leads (--dagen), the stations.
[[nodiscard]] CheckPlan PlanCheck(const cli::ParsedCommandLine& arguments,
                                  const records::SeriesOptions& options);

// Fetches, scores and pairs. Throws HelperFailed when a helper failed (it
// said why), std::runtime_error on other failures.
// `defaultModelUsed` is set when a forecast grade rests on a value of
// Open-Meteo's default model.
[[nodiscard]] records::ForecastCheck CheckForecasts(const CheckPlan& plan,
                                                    const records::SeriesOptions& options,
                                                    Terminal& terminal, bool& defaultModelUsed);
