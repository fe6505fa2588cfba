// KNMI's weather stations as KNMI lists them in the station tables of its
// hourly data: number, place and name. Used for a record whose header has
// no station table (KNMI's decade downloads have none).
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "hour_record.h"
#include "variant.h"

namespace records {

// KNMI's hourly archive begins on this day.
inline constexpr std::chrono::sys_days kFirstHourlyDay{std::chrono::year{1951} /
                                                       std::chrono::January / 1};

struct ListedStation {
  int number;
  double longitude;  // degrees east
  double latitude;   // degrees north
  std::string_view name;
  // What its records of recent years hold, "N M SQ FH RH DR"; "?" when
  // not known.
  std::string_view quantities;
};

// Whether the station's records of recent years can give the variant a
// grade (they hold every quantity it reads; DR or RH for precipitation);
// nullopt when not known.
[[nodiscard]] std::optional<bool> CanGrade(const ListedStation& station,
                                           scoring::TScoreVariant variant);

// The station nearest to a place that can grade every variant (CanGrade
// true), and how far away it lies, in km along the earth's surface; none
// when the list has no such station.
struct NearStation {
  const ListedStation* station;
  double kilometres;
};
[[nodiscard]] std::optional<NearStation> NearestGradingStation(
    double latitude, double longitude, std::span<const scoring::TScoreVariant> variants);

// The whole list, by number.
[[nodiscard]] std::span<const ListedStation> KnmiStations();

// The stations whose name is `name` with case, spaces, hyphens and accents
// ignored ("de bilt", "De-Bilt"); those it fits: whose name holds it
// ("bilt"), else whose name is a letter or two off ("twente" for
// Twenthe); and those to suggest: the ones it fits, else those that share
// its first three letters.
struct StationsNamed {
  std::vector<const ListedStation*> exact;
  std::vector<const ListedStation*> closest;
  std::vector<const ListedStation*> suggested;
};
[[nodiscard]] StationsNamed KnmiStationsNamed(std::string_view name);

// The station's place and name; nullopt for a number KNMI does not list.
[[nodiscard]] std::optional<StationInfo> KnmiStation(int number);

// Whether a point lies in the Netherlands' area, as KNMI's stations bound
// it: 50.6 to 53.7 degrees north, 3.2 to 7.4 east.
[[nodiscard]] constexpr bool InNetherlandsArea(double latitude, double longitude) {
  return latitude >= 50.6 && latitude <= 53.7 && longitude >= 3.2 && longitude <= 7.4;
}

}  // namespace records
