// The maps of --kaart: the rows a run writes anyway, as places on maps of
// the Netherlands for the drawer. A map per day (up to 16 days; a longer
// window gets one map of each place's mean), per period of an overview (up
// to 12), or per day of odds (the chance of 7 or higher).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tekenaar.h"
#include "odds.h"
#include "output_file.h"
#include "overview.h"
#include "run_plan.h"

namespace run {

// The most days drawn one map each (the most periods: plan::kMostPeriodMaps).
inline constexpr int kMostDayMaps = 16;

// A place of a map, as the drawer reads it.
struct MapRow {
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  std::string map;    // "2026-12-18", "2024-zomer", "2024-06-01/2024-08-31"
  int station = 0;
  std::string value;  // "7", "?", "6.4", "44.4"; empty: no grade
  bool complete = true;
  std::optional<int> graded;  // a window's mean: its days with a grade
  std::string normal;         // the odds' maps: the month's normal chance, "64.2"; empty: none
  std::string note{};         // said after the name: a weekend's days, "za 6 · zo 8"
};

// A station or place where the map puts it, and the name it shows.
struct MapPlace {
  double latitude = 0;
  double longitude = 0;
  std::string name;   // of a grid's place: the station or place it lies nearest
  int cellKm = 0;     // a grid's place: its cell's size; 0: a place of its own
  int inhabitants = 0;  // of the town it is named after: the larger first among ties
  std::string near{};   // a station whose name is no town's: the town people know it lies near
};
using PlaceOf = std::function<std::optional<MapPlace>(int station)>;

// The maps' rows and what kind of maps they make ("dagen", "gemiddelde",
// "periodes", "kansen").
struct MapRows {
  std::string kind;
  std::vector<MapRow> rows;
  bool weekend = false;  // the title says it is the weekend
};

// Day rows: a map per day, every station on each, for a window of at most
// kMostDayMaps days; else one map of each station's mean, complete with a
// row for every day and a grade on 90 % of them (as the overview ranks).
// Of the weekend, one map per variant of each place's mean over its days,
// with each day's grade after its name.
[[nodiscard]] MapRows DayMaps(const std::vector<PictureRow>& rows,
                              const std::vector<scoring::TScoreVariant>& variants, bool weekend = false);

// An overview's periods, a map each. Throws plan::UsageProblem with more
// than plan::kMostPeriodMaps periods.
[[nodiscard]] MapRows PeriodMaps(const std::vector<summaries::PeriodRow>& rows);

// The odds: a map per day of the chance of 7 or higher.
// `normal` gives a day's normal of its month, or nullptr.
// Of the weekend, one map per variant: each place's chance over the
// members of both days together (and so its normal), each day's chance
// after its name.
[[nodiscard]] MapRows ChanceMaps(
    const std::vector<summaries::DayOdds>& odds,
    const std::function<const summaries::GradeCounts*(const summaries::DayOdds&)>& normal = {},
    bool weekend = false);

// Where the run's stations and places go on the map: a place as asked, a
// station of KNMI's list, else where the input's station table puts it;
// none for a station not known or off the map. A place of the grid is
// named after the nearest of the places the run asked by name and the
// towns people know, as "Het mooist" says "rond Zandvoort".
[[nodiscard]] PlaceOf MapPlaces(const plan::RunPlan& plan,
                                const std::map<int, records::StationInfo>& stations);

// What a run's field maps say of their names when the list of towns could
// not be read (they are then named after KNMI's stations); else empty.
[[nodiscard]] std::string TownsNote(const plan::RunPlan& plan);

// Hands the maps to the drawer and waits for it. Places that `place` does
// not know are left off; returns the line that says so, else empty.
// Throws std::runtime_error.
[[nodiscard]] std::string DrawMaps(const care::OutputFile& picture, const MapRows& maps,
                                   const PlaceOf& place, const std::string& source);

}  // namespace run
