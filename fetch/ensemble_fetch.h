// The odds of the coming days at stations or places: one request to
// Open-Meteo's Ensemble API per place (retried when the network or a busy
// server fails it), its answer kept for an hour, and every member of every
// place written as one hourly record, member m of the place numbered n as
// station n x kMemberCode + m.
#pragma once

#include <cstdio>

#include "ensemble_answer.h"
#include "forecast_fetch.h"
#include "forecast_source.h"

namespace fetch {

// Writes the record of every member of every place to `out`. Throws
// FetchError naming the request that failed; nothing is then cached of it.
void FetchEnsemble(const ForecastOptions& options, const Get& get, std::FILE* out);

}  // namespace fetch
