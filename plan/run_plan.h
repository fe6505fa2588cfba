// One run of dagwaarde-reeks, made once from its command line and checked
// whole before anything is read: where the hourly records come from (the
// source), what is made of the scored days (the product), the outputs,
// the variants and the filter. Every usage error comes from making it;
// the run decides nothing more.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "modes.h"
#include "option_values.h"
#include "output_file.h"
#include "overview.h"
#include "series.h"

namespace plan {

enum class ProductKind {
  kDayRows,
  kOverview,
  kCheckSummary,
  kCheckDays,
  kOdds,              // --kansen: the odds per day
  kOddsCheckSummary,  // --toets --kansen
  kOddsCheckDays,     // --toets --kansen --per-dag
};

// The window and leads of --toets.
struct CheckWindow {
  std::chrono::sys_days from;
  std::chrono::sys_days to;
  int leads = 7;
};

struct RunPlan {
  Mode source = Mode::kFiles;
  ProductKind product = ProductKind::kDayRows;
  std::optional<summaries::PeriodKind> period;  // of kOverview

  // What the scorer is told: variants, filter, strictness, the days.
  records::SeriesOptions options;
  std::vector<std::string> files;    // kFiles: paths, "-" for standard input
  bool allStations = false;          // --station alle
  std::vector<PlaceAsked> places;    // kForecast, kOdds and kCheck, in number order
  std::map<int, PlaceObserver> observers;  // kOdds and kCheck of the odds: per place
  int gridKm = 0;                    // --raster: the grid's spacing; 0: no grid
  int forecastDays = 0;              // kForecast and kOdds: days asked, from today
  bool odds = false;                 // --kansen: kOdds, or kCheck of the odds
  std::chrono::sys_time<std::chrono::minutes> now;  // the present: the hour odds are made
  CheckWindow check;                 // kCheck
  bool refresh = false;              // --vernieuw
  // What the run says before it starts: how an option was taken.
  std::vector<std::string> notes;
  bool confirmed = false;            // --akkoord
  bool map = false;                  // --kaart: the picture is of maps
  bool weekend = false;              // --weekend: the coming Saturday and Sunday

  // The outputs, their temporary files made: none is an input or the
  // other. Without csv, the CSV goes to standard output; with spreadsheet,
  // as a Dutch spreadsheet reads it (";" and decimal commas).
  bool spreadsheet = false;
  // --uitleg: the answer in plain Dutch for people instead of CSV.
  bool explain = false;
  std::unique_ptr<care::OutputFile> csv;
  std::unique_ptr<care::OutputFile> picture;
};

// The most periods --kaart draws, a map each.
inline constexpr int kMostPeriodMaps = 12;

// The days of the coming weekend seen from `today`: Saturday and Sunday;
// on a Saturday this one; on a Sunday that day alone (the Saturday is past,
// and no forecast has it).
struct Weekend {
  std::chrono::sys_days first;
  std::chrono::sys_days last;
};
[[nodiscard]] Weekend WeekendOf(std::chrono::sys_days today);

// Makes the plan of a scoring run (not --help, --version or --stations),
// with `now` as the present; a --plaats by its name is looked up with
// `lookup` (none: a name is refused as degrees that do not read). Throws
// UsageProblem.
[[nodiscard]] RunPlan MakePlan(const cli::ParsedCommandLine& arguments,
                               std::chrono::system_clock::time_point now, const PlaceLookup& lookup = {});

}  // namespace plan
