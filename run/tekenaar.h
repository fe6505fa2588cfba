// dagwaarde-reeks's side of the drawer, dagwaarde-tekenaar: the rows of a
// picture handed to it on its standard input, and its end waited for and
// checked; the source lines the pictures carry.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "forecast_check.h"
#include "odds_check.h"
#include "option_values.h"
#include "output_file.h"
#include "overview.h"
#include "series.h"

namespace run {

// The scores a picture needs, kept compact while the rows stream by.
struct PictureRow {
  int station;
  std::chrono::sys_days date;
  scoring::TScoreVariant variant;
  std::string score;
  bool noData = false;  // the record has no hours of the day at all
  std::optional<scoring::FieldCosts> costs{};  // where the day has a grade
};

// Hands the day scores to the drawing program, which writes `picture`'s
// temporary file, and waits for it. Throws std::runtime_error.
// Of the weekend (--weekend), the title says so.
void DrawPicture(const care::OutputFile& picture, const std::vector<PictureRow>& rows,
                 const std::map<int, records::StationInfo>& stations, const std::string& source,
                 bool weekend = false);

// Starts the drawer on `picture`'s temporary file with the arguments of
// its kind of picture (and the rows' count, the picture's name and
// `source`), hands it `rows` (each a line) under `header`, and waits for
// it. A drawer that failed said why, or is said here; one that says it
// succeeded is checked: only a PNG or SVG may replace the user's picture.
// Throws HelperFailed.
void HandToDrawer(const care::OutputFile& picture, std::vector<std::string> arguments,
                  const std::string& header, const std::vector<std::string>& rows, const std::string& source);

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

// A day's odds and its month's normal (none when it could not be had).
struct OddsToDraw {
  summaries::DayOdds odds;
  const summaries::GradeCounts* normal;
  int normalYears = 0;  // the years of 1991 t/m 2020 that the normal holds
};

// Hands the odds of one station's days to the drawing program: per variant
// and day the grades' members stacked, the median and the month's normal.
// Throws std::runtime_error.
void DrawOdds(const care::OutputFile& picture, const std::vector<OddsToDraw>& odds,
              const std::string& stationName, const std::string& source, bool weekend = false);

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

// Hands the figures of --toets to the drawing program: per variant the
// share of equal and near grades by lead, of the forecast and of
// "gisteren". Throws std::runtime_error.
void DrawCheck(const care::OutputFile& picture, const std::vector<summaries::CheckSummary>& rows,
               const std::string& stationName, std::chrono::sys_days from, std::chrono::sys_days to,
               const std::string& source);

}  // namespace run
