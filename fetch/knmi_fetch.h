// Hourly data for stations and days from KNMI's script interface, through
// the cache: what the cache lacks is asked for a year at most per request,
// one request after another, failures retried a few times with a growing
// pause; days that will not change any more are kept. The result is one
// hourly record, written as if it were a file.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "day_ranges.h"
#include "hour_record.h"
#include "hourly_cache.h"
#include "knmi_stations.h"
#include "http_client.h"

namespace fetch {

// KNMI's service for hourly data from scripts.
inline constexpr const char* kKnmiHourlyUrl =
    "https://www.daggegevens.knmi.nl/klimatologie/uurgegevens";

using records::kFirstHourlyDay;

// KNMI checks and mends its data for some days after; a day older than
// this is final.
inline constexpr std::chrono::days kCorrectionDays{7};

struct FetchOptions {
  std::vector<int> stations;
  // What the days are for, said when there are too many requests
  // ("voor de normaal: ..."); empty: nothing said.
  std::string purpose;
  DayRange period;
  // Only these months (1 to 12) of each year of the period: a normal needs
  // the same month of thirty years, which KNMI gives in one request
  // (inseason). Empty: every day of the period.
  std::vector<unsigned> months;
  std::vector<records::Column> columns;  // the variables asked
  std::chrono::sys_days today;
  bool refresh = false;  // ask for every day again, whatever the cache holds
  int attempts = 4;
  std::chrono::milliseconds firstPause{2000};  // doubles after each failed try
  // Told of what does not stop the run: a cache file that did not read
  // whole (asked for again), a cache that cannot be written (left aside).
  std::function<void(const std::string&)> notice{};
  // Told before a wait the service asked for (Retry-After).
  std::function<void(std::chrono::seconds)> waiting{};
  // More than kRequestsWithoutConfirmation requests are made only when true.
  bool confirmed = false;
};

// Sends one request's form fields and returns the answer (HttpClient::Post).
using Post = std::function<HttpAnswer(const std::string& form)>;
// Called after each request with how many are done of how many.
using FetchProgress = std::function<void(std::size_t done, std::size_t total)>;

// The most stations asked in one request: a year of 20 stations is a few
// MB, well within the most an answer may have (kMaxAnswerBytes).
inline constexpr std::size_t kStationsPerRequest = 20;

// The form fields of one request:
// start=2024060101&end=2024063024&vars=N:FH&stns=260:280. In season: the
// days between start's and end's day of the year in each year from start's
// to end's (inseason=Y).
[[nodiscard]] std::string FormFields(std::span<const int> stations, DayRange days,
                                     std::span<const records::Column> columns, bool inSeason = false);

// Writes the record of the stations (in number order) and days to `out`.
// Stations that lack the same days of a year are asked together, up to
// kStationsPerRequest a request; with months, stations that lack a month in
// every year get it for all years in one request each.
// Throws FetchError, prefixed with the request that failed. A cache that
// cannot be read or written never stops it.
void FetchRecord(const FetchOptions& options, const HourlyCache& cache, const Post& post,
                 std::FILE* out, const FetchProgress& progress = {});

}  // namespace fetch
