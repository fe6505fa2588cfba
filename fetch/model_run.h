// Which run of the ensemble's model Open-Meteo serves now: its metadata API
// (/data/<model>/static/meta.json on the ensemble's host, not counted
// toward the service's limits) gives `last_run_initialisation_time`, the
// run's start as seconds since 1970 (UT). The odds are logged by it, and
// an answer kept in the cache serves only the run it came from.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace fetch {

using ModelRun = std::chrono::sys_time<std::chrono::minutes>;

// The metadata's address beside an Ensemble API address: its scheme and
// host, then /data/<model>/static/meta.json.
[[nodiscard]] std::string ModelRunUrl(const std::string& ensembleUrl, std::string_view model);

// The run Open-Meteo serves and, where its metadata say it
// (`last_run_availability_time`), the minute from which it serves it: odds
// asked from then on came from this run.
struct ServedRun {
  ModelRun run;
  std::optional<ModelRun> since;
};

// The run in a metadata answer, which must be an object with an integral
// `last_run_initialisation_time` not after `now` and after 2000. Throws
// FetchError saying what is wrong. The time it became available is left out
// when it is not a whole number of seconds between the run and `now`.
[[nodiscard]] ServedRun ReadModelRun(std::string_view body, std::chrono::system_clock::time_point now);

// "20261216T0000": the run as a name may hold it.
[[nodiscard]] std::string ModelRunKey(ModelRun run);

}  // namespace fetch
