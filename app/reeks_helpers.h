// dagwaarde-reeks's work for its helper programs: the picture's drawer,
// handed the scores, and the fetchers, whose hourly record comes in on
// standard input.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "output_file.h"
#include "overview.h"
#include "reeks_arguments.h"
#include "series.h"

// The scores a picture needs, kept compact while the rows stream by.
struct PictureRow {
  int station;
  std::chrono::sys_days date;
  scoring::TScoreVariant variant;
  std::string score;
};

// Hands the day scores to the drawing program, which writes `picture`'s
// temporary file, and waits for it. Throws std::runtime_error.
void DrawPicture(const records::OutputFile& picture, const std::vector<PictureRow>& rows,
                 const std::map<int, records::StationInfo>& stations);

// Hands an overview's periods to the drawing program, which draws their
// means as bars. Throws std::runtime_error.
void DrawBars(const records::OutputFile& picture, const std::vector<records::PeriodRow>& rows,
              const std::map<int, records::StationInfo>& stations);

// Starts the fetcher for the forecast of the places.
void StartForecast(const std::vector<PlaceAsked>& places, int days,
                   const std::vector<scoring::TScoreVariant>& variants, bool refresh);

// Starts the fetcher for the stations and days of KNMI's hourly data.
void StartFetching(const records::DayFilter& filter,
                   const std::vector<scoring::TScoreVariant>& variants, bool refresh);
