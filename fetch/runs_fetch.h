// Past runs of KNMI's forecast model from Open-Meteo's Single Runs API, for
// dagwaarde-reeks --toets: for every run R (00:00 UT) from the window's first
// day minus leads - 1 to its last, per place one GET with `run`, read,
// checked, merged and converted exactly as the forecast is. Day D of run R
// is D - R days ahead (vooruit); the record it writes gives each place and
// lead a station number of its own (RunsStation), so that the days of one
// lead read as one station's record.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "forecast_answer.h"
#include "forecast_source.h"
#include "hourly_cache.h"

namespace fetch {

// Open-Meteo's Single Runs API.
inline constexpr const char* kSingleRunsUrl = "https://single-runs-api.open-meteo.com/v1/forecast";

struct RunsOptions : ServiceUse {
  std::vector<ForecastPlace> places;  // in number order
  std::chrono::sys_days first;        // the window
  std::chrono::sys_days last;
  int leads = 7;                      // vooruit 0 to leads - 1
  std::vector<records::Column> columns;
  std::function<void(std::size_t done, std::size_t total)> progress{};
};

// The station number in the record of place `number`'s days at `lead`.
[[nodiscard]] constexpr int RunsStation(int number, int lead) { return number * 100 + lead; }

// The query of run `run`'s GET: the forecast's query and the run.
[[nodiscard]] std::string RunsQuery(const ForecastRequest& request, std::chrono::sys_days run);

// The request of run `run` at a place: every variable any variant needs,
// over the longest horizon --toets can ask, so that one answer serves
// every later window, --dagen and --versie.
[[nodiscard]] ForecastRequest RunRequest(double latitude, double longitude, std::chrono::sys_days run);

// The name of a run's entry in the cache: "run-2024-01-01-52.1000-5.1800".
[[nodiscard]] std::string RunEntryName(const ForecastRequest& request);

// Writes the record of every place and lead to `out`. A run the service
// refuses ({"error": true, ...}, e.g. older than its archive) leaves its
// days missing, told once per reason with the runs; every other failure
// throws FetchError naming the request.
void FetchRuns(const RunsOptions& options, const Get& get, std::FILE* out);

}  // namespace fetch
