// dagwaarde-reeks's side of the fetcher, dagwaarde-ophalen: started for
// KNMI's hourly data, the forecast, its past model runs or the ensemble,
// its hourly record read on standard input, and its end heard.
#pragma once

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "option_values.h"
#include "series.h"

namespace run {

// What every fetcher is told besides its data: ask again whatever the
// cache holds; show a progress line while it waits; the user confirmed a
// run of many requests; an earlier fetcher of this run already said what
// is wrong with the cache.
struct FetchFlags {
  bool refresh = false;
  bool progress = false;
  bool confirmed = false;
  bool cacheSaid = false;
  bool forNormal = false;  // the days of the normal's thirty years
  std::vector<unsigned> months{};  // only these months of each year; empty: all
};

// Starts the fetcher for the forecast of the places.
void StartForecast(const std::vector<plan::PlaceAsked>& places, int days,
                   const std::vector<scoring::TScoreVariant>& variants, const FetchFlags& flags);

// Names an unusable value of the forecast as the user knows it: place,
// date and hour (UT), the quantity, and the service's variable and value
// ("De Bilt (260), 2026-12-16 05:00 UT: wind wind_speed_10m_knmi_seamless
// = 1000000000.0 m/s kan niet").
[[nodiscard]] std::function<std::string(const records::ValueFlaw&)> ForecastFlawText(
    const std::vector<plan::PlaceAsked>& places);

// Starts the fetcher for the ensemble's members at the places, for `days`
// days from today.
void StartEnsemble(const std::vector<plan::PlaceAsked>& places, int days,
                   const std::vector<scoring::TScoreVariant>& variants, const FetchFlags& flags);

// Starts the fetcher for the past runs of the forecast at the places, for
// the days `from` to `to` at `leads` leads.
void StartRuns(const std::vector<plan::PlaceAsked>& places, std::chrono::sys_days from,
               std::chrono::sys_days to, int leads,
               const std::vector<scoring::TScoreVariant>& variants, const FetchFlags& flags);

// Reads the fetcher's record through `score` (ScoreSeries on standard
// input) and waits for the fetcher. Throws HelperFailed when the fetcher
// failed (with the line still to be said) or ended well without handing
// on any record; other errors of reading pass through.
// `words`, when given, gets the words the fetcher said (parent_report.h).
[[nodiscard]] records::SeriesResult ScoreFetched(
    const std::function<records::SeriesResult()>& score, std::set<std::string>* words = nullptr);

// Starts the fetcher for the stations and days of KNMI's hourly data (up
// to yesterday: later days KNMI has no data of yet).
void StartFetching(const records::DayFilter& filter,
                   const std::vector<scoring::TScoreVariant>& variants, const FetchFlags& flags);

// The place a --plaats name means, asked of the fetcher (which keeps the
// answer for good). Throws plan::UsageProblem when the name means none or
// several places (the fetcher's words say which and what to type), and
// HelperFailed when the fetcher failed.
[[nodiscard]] plan::NamedPlace LookUpPlaceName(const std::string& typed, bool refresh);

}  // namespace run
