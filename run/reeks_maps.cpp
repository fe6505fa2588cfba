#include "reeks_maps.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <array>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "helper_process.h"
#include "country.h"
#include "gazetteer.h"
#include "words.h"
#include "csv_writer.h"
#include "drawer_rows.h"
#include "knmi_stations.h"

namespace run {

namespace {

using std::chrono::sys_days;

// `sum` / `count` with one decimal, halves up: "6.4".
std::string MeanText(long long sum, int count) {
  const long long tenths = (sum * 20 + count) / (2LL * count);
  return std::to_string(tenths / 10) + '.' + std::to_string(tenths % 10);
}

std::size_t VariantIndex(const std::vector<scoring::TScoreVariant>& variants,
                         scoring::TScoreVariant variant) {
  return static_cast<std::size_t>(std::find(variants.begin(), variants.end(), variant) -
                                  variants.begin());
}

// A period's place in time: "2024-winter" (of January 2024) before
// "2024-lente"; years and months sort by their names.
std::pair<std::string, int> PeriodOrder(const std::string& period) {
  constexpr std::array<std::string_view, 4> kSeasons{"winter", "lente", "zomer", "herfst"};
  const std::string_view rest = period.size() > 5 ? std::string_view(period).substr(5) : "";
  const auto season = std::find(kSeasons.begin(), kSeasons.end(), rest);
  return {period.substr(0, 4), season == kSeasons.end() ? 0 : static_cast<int>(season - kSeasons.begin())};
}

bool Earlier(const std::string& a, const std::string& b) {
  const auto orderA = PeriodOrder(a);
  const auto orderB = PeriodOrder(b);
  return orderA != orderB ? orderA < orderB : a < b;
}

// A map's places together: by variant, map and station.
void SortByMap(std::vector<MapRow>& rows, bool periods) {
  std::stable_sort(rows.begin(), rows.end(), [&](const MapRow& a, const MapRow& b) {
    if (a.variant != b.variant) return a.variant < b.variant;
    if (a.map != b.map) return periods ? Earlier(a.map, b.map) : a.map < b.map;
    return a.station < b.station;
  });
}

}  // namespace

MapRows DayMaps(const std::vector<PictureRow>& rows, const std::vector<scoring::TScoreVariant>& variants,
                bool weekend) {
  MapRows maps;
  if (rows.empty()) return maps;
  sys_days first = rows.front().date;
  sys_days last = first;
  std::set<int> stations;
  for (const PictureRow& row : rows) {
    first = std::min(first, row.date);
    last = std::max(last, row.date);
    stations.insert(row.station);
  }
  const int window = static_cast<int>((last - first).count()) + 1;
  if (window <= kMostDayMaps && !weekend) {
    // Every station on every day's map; a station without the day's row
    // has no grade there.
    std::map<std::tuple<std::size_t, sys_days, int>, std::string> scores;
    std::set<std::size_t> variantsSeen;
    for (const PictureRow& row : rows) {
      scores[{VariantIndex(variants, row.variant), row.date, row.station}] = row.score;
      variantsSeen.insert(VariantIndex(variants, row.variant));
    }
    maps.kind = "dagen";
    for (const std::size_t v : variantsSeen) {
      for (sys_days day = first; day <= last; day += std::chrono::days{1}) {
        for (const int station : stations) {
          const auto found = scores.find({v, day, station});
          maps.rows.push_back({variants[v], records::ShownDate(day), station,
                               found == scores.end() ? "" : found->second, true, std::nullopt, {}});
        }
      }
    }
    return maps;
  }
  // One map of each station's mean over the window.
  struct Sums {
    long long total = 0;
    int rows = 0;
    int graded = 0;
  };
  std::map<std::pair<std::size_t, int>, Sums> sums;
  // Of the weekend, each day's grade after the name: "za 6 · zo 8".
  std::map<std::pair<std::size_t, int>, std::string> notes;
  for (const PictureRow& row : rows) {
    Sums& sum = sums[{VariantIndex(variants, row.variant), row.station}];
    ++sum.rows;
    if (weekend) {
      std::string& note = notes[{VariantIndex(variants, row.variant), row.station}];
      note += (note.empty() ? "" : " · ") + explain::WeekdayName(row.date) + ' ' +
              (row.score.empty() ? "–" : row.score);
    }
    const std::optional<int> grade = summaries::WholeGrade(row.score);
    if (grade) {
      sum.total += *grade;
      ++sum.graded;
    }
  }
  maps.kind = "gemiddelde";
  maps.weekend = weekend;
  const std::string key = records::ShownDate(first) + '/' + records::ShownDate(last);
  for (const auto& [where, sum] : sums) {
    const bool complete = sum.rows == window &&
                          sum.graded * 100 >= summaries::PeriodOverview::kCompletePercent * window;
    maps.rows.push_back({variants[where.first], key, where.second,
                         sum.graded > 0 ? MeanText(sum.total, sum.graded) : "", complete,
                         sum.graded, {}, notes[where]});
  }
  return maps;
}

MapRows PeriodMaps(const std::vector<summaries::PeriodRow>& rows) {
  std::vector<std::string> periods;
  for (const summaries::PeriodRow& row : rows) {
    if (std::find(periods.begin(), periods.end(), row.period) == periods.end()) {
      periods.push_back(row.period);
    }
  }
  std::sort(periods.begin(), periods.end(), Earlier);
  if (periods.size() > static_cast<std::size_t>(plan::kMostPeriodMaps)) {
    throw plan::UsageProblem(
        "--kaart tekent hoogstens " + std::to_string(plan::kMostPeriodMaps) + " periodes, en de invoer heeft er " +
        std::to_string(periods.size()) + " (" + periods.front() + " t/m " + periods.back() +
        "); kies met --van en --tot een kortere tijd, bv. één jaar (--van 2024-01-01 --tot 2024-12-31)");
  }
  MapRows maps{"periodes", {}};
  for (const summaries::PeriodRow& row : rows) {
    maps.rows.push_back({row.variant, row.period, row.station, row.mean, row.rank.has_value(),
                         std::nullopt, {}});
  }
  SortByMap(maps.rows, true);
  return maps;
}

MapRows ChanceMaps(
    const std::vector<summaries::DayOdds>& odds,
    const std::function<const summaries::GradeCounts*(const summaries::DayOdds&)>& normal, bool weekend) {
  MapRows maps{"kansen", {}};
  const auto chance = [](const summaries::GradeCounts& grades) {
    return grades.Scored() == 0
               ? std::string()
               : summaries::Percentage(summaries::InBand(grades, summaries::kGradeBands[0]),
                                       grades.Scored());
  };
  if (weekend && !odds.empty()) {
    // One map per variant: each place's members of both days together,
    // each day's chance after the name.
    struct Both {
      summaries::GradeCounts grades;
      summaries::GradeCounts usual;
      bool withNormal = true;
      std::string note;
    };
    std::map<std::pair<scoring::TScoreVariant, int>, Both> places;
    sys_days first = odds.front().date;
    sys_days last = first;
    for (const summaries::DayOdds& day : odds) {
      first = std::min(first, day.date);
      last = std::max(last, day.date);
      Both& both = places[{day.variant, day.station}];
      both.grades.members += day.grades.members;
      for (std::size_t g = 0; g < 10; ++g) both.grades.of[g] += day.grades.of[g];
      const summaries::GradeCounts* usual = normal ? normal(day) : nullptr;
      both.withNormal = both.withNormal && usual != nullptr;
      if (usual != nullptr) {
        both.usual.members += usual->members;
        for (std::size_t g = 0; g < 10; ++g) both.usual.of[g] += usual->of[g];
      }
      const std::string shown = chance(day.grades);
      both.note += (both.note.empty() ? "" : " · ") + explain::WeekdayName(day.date) + ' ' +
                   (shown.empty() ? "–" : explain::WholePercent(shown));
    }
    const std::string key = records::ShownDate(first) + '/' + records::ShownDate(last);
    for (const auto& [where, both] : places) {
      maps.rows.push_back({where.first, key, where.second, chance(both.grades), true, std::nullopt,
                           both.withNormal ? chance(both.usual) : std::string(), both.note});
    }
    maps.weekend = true;
    SortByMap(maps.rows, false);
    return maps;
  }
  for (const summaries::DayOdds& day : odds) {
    const summaries::GradeCounts* usual = normal ? normal(day) : nullptr;
    maps.rows.push_back({day.variant, records::ShownDate(day.date), day.station, chance(day.grades), true,
                         std::nullopt, usual != nullptr ? chance(*usual) : std::string()});
  }
  SortByMap(maps.rows, false);
  return maps;
}

namespace {

// The name a place of its own shows on the map: a station's, or a place
// asked by its name ("Zandvoort"), else as messages name it.
std::string ShownName(const plan::PlaceAsked& place) {
  const bool named = !place.listed && plan::IsPlaceName(place.asked);
  return named ? place.name.substr(std::string_view("plaats ").size()) : place.name;
}

// What a grid's places are named after besides the towns people know
// (towns::TownNear; never a platform at sea or a measuring mast): the
// places the run asked by name; without the list of towns, the run's
// stations and KNMI's stations on land.
std::vector<MapPlace> Landmarks(const plan::RunPlan& plan) {
  const towns::Gazetteer& gazetteer = towns::InstalledGazetteer();
  std::vector<MapPlace> marks;
  for (const plan::PlaceAsked& place : plan.places) {
    if (!place.grid && (plan::IsPlaceName(place.asked) || (place.listed && !gazetteer.problem.empty()))) {
      marks.push_back({place.latitude, place.longitude, ShownName(place)});
    }
  }
  if (gazetteer.problem.empty()) return marks;
  for (const records::ListedStation& station : records::KnmiStations()) {
    if (!geo::AtSea(geo::InstalledCountry(), station.latitude, station.longitude)) {
      marks.push_back({station.latitude, station.longitude, std::string(station.name)});
    }
  }
  return marks;
}

// The town people know a station lies near, when the station's name is no
// town's (Cabauw Mast, Twenthe, Europlatform): the best places say where
// it is. Empty for a station named after its town ("Rotterdam Geulhaven").
std::string TownNearStation(const MapPlace& station) {
  const towns::Gazetteer& gazetteer = towns::InstalledGazetteer();
  const auto folded = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  const std::string name = folded(station.name);
  for (const towns::Town& town : gazetteer.towns) {
    const std::string own = folded(town.name);
    if (name == own || name.starts_with(own + ' ')) return {};
  }
  const towns::Town* town = towns::TownNear(gazetteer, station.latitude, station.longitude);
  if (town == nullptr) return {};
  // Named after it in part already: Vlieland by Oost-Vlieland, Gilze-Rijen
  // by Gilze.
  const std::string own = folded(town->name);
  if (own.find(name) != std::string::npos || name.find(own) != std::string::npos) return {};
  return town->name;
}

}  // namespace

PlaceOf MapPlaces(const plan::RunPlan& plan, const std::map<int, records::StationInfo>& stations) {
  std::vector<MapPlace> landmarks;
  if (plan.gridKm > 0) landmarks = Landmarks(plan);
  return [&plan, &stations, landmarks](int station) -> std::optional<MapPlace> {
    std::optional<MapPlace> at;
    for (const plan::PlaceAsked& place : plan.places) {
      if (place.number != station) continue;
      at = MapPlace{place.latitude, place.longitude, ShownName(place)};
      if (!place.grid) {
        if (place.listed) at->near = TownNearStation(*at);
        continue;
      }
      at->cellKm = plan.gridKm;
      double nearest = std::numeric_limits<double>::max();
      if (const towns::Town* town = towns::TownNear(towns::InstalledGazetteer(), place.latitude, place.longitude)) {
        nearest = geo::DistanceKm({place.latitude, place.longitude}, {town->latitude, town->longitude});
        at->name = town->name;
        at->inhabitants = town->inhabitants;
      }
      for (const MapPlace& mark : landmarks) {
        const double km = geo::DistanceKm({place.latitude, place.longitude}, {mark.latitude, mark.longitude});
        if (km < nearest) {
          nearest = km;
          at->name = mark.name;
          at->inhabitants = 0;
        }
      }
    }
    if (!at) {
      if (const std::optional<records::StationInfo> known = records::KnmiStation(station)) {
        at = MapPlace{known->latitude, known->longitude, known->name};
      } else if (const auto found = stations.find(station); found != stations.end()) {
        at = MapPlace{found->second.latitude, found->second.longitude, found->second.name};
      }
      if (at) at->near = TownNearStation(*at);
    }
    return at;
  };
}

std::string TownsNote(const plan::RunPlan& plan) {
  if (!plan.map || plan.gridKm == 0) return {};
  const std::string& problem = towns::InstalledGazetteer().problem;
  return problem.empty() ? std::string() : problem + "; de gebieden van het veld heten naar KNMI-stations";
}

std::string DrawMaps(const care::OutputFile& picture, const MapRows& maps, const PlaceOf& place,
                     const std::string& source) {
  std::vector<std::string> lines;
  std::map<int, std::string> unknown;  // by station, its name
  char degree[32];
  const auto degrees = [&degree](double value) {
    std::snprintf(degree, sizeof degree, "%.4f", value);
    return std::string(degree);
  };
  using summaries::kMapRow;
  for (const MapRow& row : maps.rows) {
    const std::optional<MapPlace> at = place(row.station);
    // The map's frame, roughly: the Netherlands and a little around it (a
    // place not a number, "nan" in a record's table, is none).
    if (!at || !std::isfinite(at->latitude) || !std::isfinite(at->longitude) || at->latitude < 50.6 ||
        at->latitude > 53.8 || at->longitude < 3.0 || at->longitude > 7.6) {
      unknown[row.station] = at ? at->name : "station " + std::to_string(row.station);
      continue;
    }
    std::array<std::string, kMapRow.names.size()> fields;
    fields[kMapRow["versie"]] = records::VariantCode(row.variant);
    fields[kMapRow["kaart"]] = row.map;
    fields[kMapRow["station"]] = std::to_string(row.station);
    fields[kMapRow["breedte"]] = degrees(at->latitude);
    fields[kMapRow["lengte"]] = degrees(at->longitude);
    fields[kMapRow["waarde"]] = row.value;
    fields[kMapRow["volledig"]] = row.complete ? "1" : "0";
    fields[kMapRow["dagen"]] = row.graded ? std::to_string(*row.graded) : "";
    fields[kMapRow["normaal"]] = row.normal;
    fields[kMapRow["cel"]] = at->cellKm > 0 ? std::to_string(at->cellKm) : "";
    fields[kMapRow["notitie"]] = row.note;
    fields[kMapRow["inwoners"]] = at->inhabitants > 0 ? std::to_string(at->inhabitants) : "";
    fields[kMapRow["bij"]] = at->near;
    fields[kMapRow["naam"]] = at->name;
    lines.push_back(kMapRow.Line(fields));
  }
  std::string unplaced;
  for (const auto& [station, name] : unknown) {
    unplaced += (unplaced.empty() ? "niet op de kaart (plek onbekend of buiten Nederland): " : ", ") + name;
  }
  if (lines.empty()) throw std::runtime_error(unplaced.empty() ? "geen plaatsen om op de kaart te zetten" : unplaced);
  std::vector<std::string> arguments{"--kaart", maps.kind};
  if (maps.weekend) arguments.emplace_back("--weekend");
  HandToDrawer(picture, arguments, summaries::kMapRow.Header(), lines, source);
  return unplaced;
}

}  // namespace run
