// dagwaarde-reeks's work for its helper programs: the picture's drawer,
// handed the scores, and the fetchers, whose hourly record comes in on
// standard input.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "forecast_check.h"
#include "odds_check.h"
#include "option_values.h"
#include "output_file.h"
#include "overview.h"
#include "series.h"

namespace run {

// A helper that failed: what() is the line still to be shown, empty when
// the helper said why itself. `needsConfirmation`: the fetcher stopped
// before asking more than the user confirmed (exit status 2).
class HelperFailed : public std::runtime_error {
 public:
  explicit HelperFailed(const std::string& what, bool needsConfirmation = false)
      : std::runtime_error(what), needsConfirmation_(needsConfirmation) {}
  [[nodiscard]] bool NeedsConfirmation() const { return needsConfirmation_; }

 private:
  bool needsConfirmation_;
};

// The scores a picture needs, kept compact while the rows stream by.
struct PictureRow {
  int station;
  std::chrono::sys_days date;
  scoring::TScoreVariant variant;
  std::string score;
};

// Hands the day scores to the drawing program, which writes `picture`'s
// temporary file, and waits for it. Throws std::runtime_error.
void DrawPicture(const care::OutputFile& picture, const std::vector<PictureRow>& rows,
                 const std::map<int, records::StationInfo>& stations, const std::string& source);

// Waits for the drawer; a drawer that failed said why, or is said here. A
// drawer that says it succeeded is checked: only a PNG or SVG may replace
// the user's picture. Throws HelperFailed.
void DrawerDone(const care::OutputFile& picture);

// Hands an overview's periods to the drawing program, which draws their
// means as bars. Throws std::runtime_error.
void DrawBars(const care::OutputFile& picture, const std::vector<summaries::PeriodRow>& rows,
              const std::map<int, records::StationInfo>& stations, const std::string& source);

// The source line of a picture: KNMI's hourly records, or a forecast made
// `made` (the hour it was asked) from Open-Meteo under its licence, with
// every model whose values reach `daysAhead` (the last day shown, 0 for
// today).
[[nodiscard]] std::string PictureSource(bool forecast, std::chrono::system_clock::time_point made,
                                        int daysAhead = 0, bool defaultModelUsed = false);

// The models of KNMI's forecast on Open-Meteo up to `daysAhead` days ahead:
// HARMONIE-AROME for two and a half days, then ECMWF; and Open-Meteo's
// default model where it filled gaps (named without the service, which the
// source line names once).
[[nodiscard]] std::string ForecastModels(int daysAhead, bool defaultModelUsed);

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

// A day's odds and its month's normal (none when it could not be had).
struct OddsToDraw {
  summaries::DayOdds odds;
  const summaries::GradeCounts* normal;
};

// Hands the odds of one station's days to the drawing program: per variant
// and day the grades' members stacked, the median and the month's normal.
// Throws std::runtime_error.
void DrawOdds(const care::OutputFile& picture, const std::vector<OddsToDraw>& odds,
              const std::string& stationName, const std::string& source);

// Hands the figures of --toets --kansen to the drawing program: per
// variant the rps by lead of the odds, the climate and "gisteren", with
// their days, brier_7 and skill against the climate. Throws
// std::runtime_error.
void DrawOddsCheck(const care::OutputFile& picture,
                   const std::vector<summaries::OddsSummary>& rows, const std::string& stationName,
                   std::chrono::sys_days from, std::chrono::sys_days to, const std::string& source);

// The source line of the odds' picture: the model run they come from (else
// the hour they were asked), Open-Meteo's licence, the model and its members.
[[nodiscard]] std::string OddsPictureSource(
    std::chrono::system_clock::time_point made,
    std::optional<std::chrono::sys_time<std::chrono::minutes>> run, int members);

// Starts the fetcher for the past runs of the forecast at the places, for
// the days `from` to `to` at `leads` leads.
void StartRuns(const std::vector<plan::PlaceAsked>& places, std::chrono::sys_days from,
               std::chrono::sys_days to, int leads,
               const std::vector<scoring::TScoreVariant>& variants, const FetchFlags& flags);

// Hands the figures of --toets to the drawing program: per variant the
// share of equal and near grades by lead, of the forecast and of
// "gisteren". Throws std::runtime_error.
void DrawCheck(const care::OutputFile& picture, const std::vector<summaries::CheckSummary>& rows,
               const std::string& stationName, std::chrono::sys_days from, std::chrono::sys_days to,
               const std::string& source);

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

}  // namespace run
