// The days ahead at stations or places: one request to Open-Meteo per
// place (retried when the network or a busy server fails it), its answer
// kept for an hour (the model is renewed hourly), and the hours of all
// places written as one hourly record.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "forecast_answer.h"
#include "forecast_source.h"
#include "hourly_cache.h"
#include "http_client.h"

namespace fetch {

struct ForecastOptions : ServiceUse {
  std::vector<ForecastPlace> places;  // in number order
  std::chrono::sys_days today;
  int days = 7;
  std::vector<records::Column> columns;
};

// How long an answer is kept; an older one is removed when the cache is
// next written.
inline constexpr std::chrono::hours kForecastKept{1};

// Writes the record of every place to `out`. Throws FetchError naming the
// request that failed; nothing is then cached of it.
void FetchForecast(const ForecastOptions& options, const Get& get, std::FILE* out);

}  // namespace fetch
