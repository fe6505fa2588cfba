// The odds of the coming days at stations or places: one request to
// Open-Meteo's Ensemble API per place (retried when the network or a busy
// server fails it), its answer kept for an hour, and every member of every
// place written as one hourly record, member m of the place numbered n as
// station n x kMemberCode + m.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>

#include "ensemble_answer.h"
#include "forecast_fetch.h"
#include "forecast_source.h"
#include "model_run.h"

namespace fetch {

// Asks the metadata API which model run the ensemble's answers come from,
// once, with the retries of every request; it is not paced, since the
// service does not count it. None when it cannot be had: `notice` of the
// options is told why.
[[nodiscard]] std::optional<ServedRun> AskModelRun(const ServiceUse& use,
                                                   const std::function<HttpAnswer()>& get);

// Writes the record of every member of every place to `out`; answers of
// model run `run` are kept as that run's, so that a newer run is asked
// anew. Throws FetchError naming the request that failed; nothing is then
// cached of it.
void FetchEnsemble(const ForecastOptions& options, const Get& get, std::optional<ModelRun> run,
                   std::FILE* out);

}  // namespace fetch
