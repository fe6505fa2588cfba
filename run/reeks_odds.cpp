#include "reeks_odds.h"

#include <cmath>

#include "clock.h"
#include "helper_process.h"
#include "knmi_stations.h"
#include "odds_log.h"
#include "ophalen.h"
#include "parent_report.h"

namespace run {

namespace {

using std::chrono::days;

// The station number the ensemble's record gives member m of the place
// numbered n, as dagwaarde-ophalen numbers them: n x kMemberCode + m.
constexpr int kMemberCode = 100;
constexpr int kMostMembers = 100;

// "De Bilt (260), lid 3" for every member a place may have, for messages.
std::vector<plan::PlaceAsked> MemberNames(const std::vector<plan::PlaceAsked>& places) {
  std::vector<plan::PlaceAsked> members;
  for (const plan::PlaceAsked& place : places) {
    const std::string name =
        place.numbered ? place.name + " (" + std::to_string(place.number) + ")" : place.name;
    for (int member = 0; member < kMostMembers; ++member) {
      members.push_back({place.number * kMemberCode + member,
                         name + ", lid " + std::to_string(member), place.latitude, place.longitude,
                         /*numbered=*/false});
    }
  }
  return members;
}

// The observers' stations, and a sink that hands each of their days on as
// a day of every place it stands for.
struct Observed {
  std::vector<int> stations;
  ScoredDaySink sink;
};

Observed AtObservers(const plan::RunPlan& plan, const ScoredDaySink& sink) {
  std::map<int, std::vector<int>> placesOf;
  for (const auto& [place, observer] : plan.observers) {
    if (observer.station) placesOf[observer.station->station].push_back(place);
  }
  Observed observed;
  for (const auto& [station, places] : placesOf) observed.stations.push_back(station);
  observed.sink = [placesOf, sink](const records::DayScore& row, const DayOrigin& origin) {
    const auto found = placesOf.find(row.station);
    if (found == placesOf.end()) return;
    for (int place : found->second) {
      records::DayScore day = row;
      day.station = place;
      sink(day, origin);
    }
  };
  return observed;
}

// "plaats 52.37,4.90: Schiphol (240), 9 km verderop": for every --plaats,
// whose days stand for it.
std::vector<std::string> ObserversSaid(const plan::RunPlan& plan, const std::string& what) {
  std::vector<std::string> lines;
  for (const plan::PlaceAsked& place : plan.places) {
    const std::optional<plan::Observer>& observer = plan.observers.at(place.number).station;
    if (place.listed || place.grid || !observer) continue;
    lines.push_back(place.name + ": " + what + " van " + observer->name + ", " +
                    std::to_string(std::lround(observer->kilometres)) + " km verderop");
  }
  return lines;
}

// Whether KNMI's list says the station cannot grade any of the variants.
bool GradesNone(int station, const std::vector<scoring::TScoreVariant>& variants) {
  for (const records::ListedStation& listed : records::KnmiStations()) {
    if (listed.number != station) continue;
    return std::none_of(variants.begin(), variants.end(), [&listed](scoring::TScoreVariant variant) {
      return records::CanGrade(listed, variant).value_or(true);
    });
  }
  return false;
}

// "IJmond (209)": a station of the run by its name.
std::string PlaceNamed(const plan::RunPlan& plan, int station) {
  for (const plan::PlaceAsked& place : plan.places) {
    if (place.number == station && place.listed) return place.name + " (" + std::to_string(station) + ")";
  }
  const std::optional<records::StationInfo> known = records::KnmiStation(station);
  return known ? known->name + " (" + std::to_string(station) + ")" : "station " + std::to_string(station);
}

std::chrono::sys_days FirstClimateDay() {
  return std::chrono::sys_days{summaries::kClimateFirst / std::chrono::January / 1};
}
std::chrono::sys_days LastClimateDay() {
  return std::chrono::sys_days{summaries::kClimateLast / std::chrono::December / 31};
}

// The months of today and the days after it that the odds are asked for.
std::vector<unsigned> ForecastMonths(const plan::RunPlan& plan) {
  const std::chrono::sys_days today = std::chrono::floor<std::chrono::days>(care::Now());
  std::vector<unsigned> months;
  for (int day = 0; day < plan.forecastDays; ++day) {
    const auto month = static_cast<unsigned>(std::chrono::year_month_day{today + std::chrono::days{day}}.month());
    if (std::find(months.begin(), months.end(), month) == months.end()) months.push_back(month);
  }
  return months;
}

}  // namespace

EnsembleDays ScoreEnsemble(const plan::RunPlan& plan, const ScoredDaySink& sink, Terminal& terminal) {
  records::SeriesOptions options = plan.options;
  // Every member in the record; each has every hour of the days asked.
  options.filter.stations.clear();
  options.wholeSpan = false;
  options.inputName = "ensemble van Open-Meteo";
  options.describeFlaw = ForecastFlawText(MemberNames(plan.places));
  StartEnsemble(plan.places, plan.forecastDays, options.variants,
                {plan.refresh, terminal.Shown(), plan.confirmed, false});
  std::set<std::string> told;
  const records::SeriesResult result = ScoreFetched([&] {
    return records::ScoreSeries(
        {"-"}, options,
        [&sink](const records::DayScore& row) {
          records::DayScore place = row;
          place.station = row.station / kMemberCode;
          sink(place, DayOrigin::Member(row.station % kMemberCode));
        },
        [&terminal](std::optional<double> share) { terminal.Progress(share); });
  }, &told);
  terminal.ClearProgress();
  EnsembleDays ensemble;
  for (const std::string& word : told) {
    if (word.starts_with(care::kModelRunWord)) {
      ensemble.modelRun =
          care::ParseTimeText(std::string_view(word).substr(care::kModelRunWord.size()), 'T', true);
    }
    if (word.starts_with(care::kRunServedWord)) {
      ensemble.runServedSince =
          care::ParseTimeText(std::string_view(word).substr(care::kRunServedWord.size()), 'T', true);
    }
  }
  for (int code : result.stationsFound) ++ensemble.members[code / kMemberCode];
  // The fetcher gives every place asked, or fails.
  for (const plan::PlaceAsked& place : plan.places) {
    if (ensemble.members.count(place.number) == 0) {
      throw HelperFailed("dagwaarde-ophalen gaf niet de gevraagde kansen: " + place.name +
                         " ontbreekt");
    }
  }
  if (result.flawCount > 0) ensemble.afterwords.push_back(UnusableValues(result));
  return ensemble;
}

std::vector<std::string> ScoreNormals(const plan::RunPlan& plan, const ScoredDaySink& sink,
                                      Terminal& terminal) {
  std::vector<std::string> lines = ObserversSaid(plan, "de normaal komt");
  std::size_t gridPlaces = 0;
  std::size_t gridWithout = 0;
  for (const plan::PlaceAsked& place : plan.places) {
    const plan::PlaceObserver& observer = plan.observers.at(place.number);
    gridPlaces += place.grid ? 1 : 0;
    if (place.grid && !observer.station) ++gridWithout;
    if (!place.grid && !observer.station) lines.push_back(place.name + ": geen normaal; " + observer.why);
  }
  // The grid's places together, in one line: each a station's.
  if (gridPlaces > 0) {
    lines.push_back("de normaal van een rasterplek komt van het dichtstbijzijnde KNMI-station binnen " +
                    std::to_string(std::lround(plan::kObserverReach)) + " km dat alles meet wat de versies nodig hebben" +
                    (gridWithout == 0 ? std::string()
                                      : "; " + std::to_string(gridWithout) + " van de " + std::to_string(gridPlaces) +
                                            " rasterplekken hebben er geen binnen die afstand en dus geen normaal"));
  }
  // The days are handed on only once all came: a fetch cut short would
  // give a normal of part of the years. Kept small meanwhile (thirty years
  // of days per station and variant): the grade alone, 0 for none.
  struct NormalDay {
    int station;
    std::chrono::sys_days date;
    scoring::TScoreVariant variant;
    signed char grade;
  };
  std::vector<NormalDay> days;
  std::vector<NormalDay>* into = &days;  // where the days of the fetch under way go
  const Observed observed = AtObservers(plan, [&into](const records::DayScore& row, const DayOrigin&) {
    into->push_back({row.station, row.date, row.variant,
                     static_cast<signed char>(summaries::WholeGrade(row.score).value_or(0))});
  });
  // The thirty years are asked only of stations that measure what a variant
  // asked needs (KNMI's list knows): the others could grade no day.
  std::vector<int> graders;
  std::vector<std::string> measureTooLittle;
  for (const int station : observed.stations) {
    if (GradesNone(station, plan.options.variants)) {
      measureTooLittle.push_back(PlaceNamed(plan, station));
    } else {
      graders.push_back(station);
    }
  }
  if (!measureTooLittle.empty()) {
    std::string line = "geen normaal voor " + std::to_string(measureTooLittle.size()) +
                       (measureTooLittle.size() == 1 ? " station dat niet meet" : " stations die niet meten") +
                       " wat de versies nodig hebben: ";
    for (std::size_t i = 0; i < measureTooLittle.size(); ++i) line += (i == 0 ? "" : ", ") + measureTooLittle[i];
    lines.push_back(line);
  }
  if (graders.empty()) return lines;
  // Only the months of the days asked, each month of the thirty years in
  // one request: a normal of a month is of that month alone. Returns the
  // days of `stations`, all of them or, when the fetch failed, none.
  const auto fetch = [&](const std::vector<int>& stations) {
    std::vector<NormalDay> fetched;
    into = &fetched;
    const records::SeriesResult climate =
        Observe(plan, stations, FirstClimateDay(), LastClimateDay(), DayOrigin::Climate(), observed.sink,
                {plan.refresh, terminal.Shown(), plan.confirmed, true, true, ForecastMonths(plan)}, terminal);
    if (climate.flawCount > 0) lines.push_back(UnusableValues(climate));
    return fetched;
  };
  const auto failed = [](const std::exception& error) {
    const std::string why = error.what();
    return why.empty() ? std::string(" (zie hierboven)") : ": " + why;
  };
  try {
    days = fetch(graders);
  } catch (const std::exception& error) {
    if (graders.size() == 1) {
      lines.push_back("de kansen komen zonder normaal: de dagen van 1991 t/m 2020 zijn niet "
                      "opgehaald" + failed(error));
      return lines;
    }
    // One station's failure takes no other's normal: each asked on its
    // own, what the cache holds not asked again.
    for (const int station : graders) {
      try {
        const std::vector<NormalDay> own = fetch({station});
        days.insert(days.end(), own.begin(), own.end());
      } catch (const std::exception& alone) {
        lines.push_back(PlaceNamed(plan, station) + ": geen normaal; de dagen van 1991 t/m 2020 zijn niet "
                        "opgehaald" + failed(alone));
      }
    }
  }
  for (const NormalDay& day : days) {
    records::DayScore row;
    row.station = day.station;
    row.date = day.date;
    row.variant = day.variant;
    if (day.grade > 0) row.score = std::to_string(day.grade);
    sink(row, DayOrigin::Climate());
  }
  return lines;
}

CheckedDays CheckOdds(const plan::RunPlan& plan, const ScoredDaySink& sink, const OddsSink& odds,
                      Terminal& terminal) {
  CheckedDays checked;
  const summaries::OddsLogFolder folder = summaries::DefaultOddsLogFolder();
  const auto notice = [&terminal](const std::string& text) { terminal.Say(text); };
  const plan::CheckWindow& window = plan.check;
  bool anyInWindow = false;
  for (const plan::PlaceAsked& place : plan.places) {
    // A place's file holds only its own odds, whatever number it had in the
    // run that logged them.
    const std::string name = place.listed ? summaries::OddsLogName(place.number)
                                          : summaries::OddsLogName(place.latitude, place.longitude);
    for (summaries::LoggedOdds logged : summaries::ReadOddsLog(folder, name, notice)) {
      if (place.listed && logged.odds.station != place.number) continue;
      logged.odds.station = place.number;
      odds(logged);
      const auto lead = (logged.odds.date - std::chrono::floor<days>(logged.Issued())).count();
      anyInWindow = anyInWindow || (logged.odds.date >= window.from && logged.odds.date <= window.to &&
                                    lead >= 0 && lead < window.leads);
    }
  }
  // A log without odds for the window (the first check, say): nothing to
  // score them against is asked for, and the user is told how the log fills.
  if (!anyInWindow) {
    const plan::PlaceAsked& place = plan.places.front();
    // The morning job runs for a station; a place is asked by hand.
    const std::string daily =
        place.listed ? "dagwaarde-reeks --kansen elke dag draait, bijvoorbeeld met de ochtendtaak: "
                       "systemctl --user enable --now dagwaarde-kansen@" +
                           std::to_string(place.number) + ".timer"
                     : "dagwaarde-reeks --kansen --plaats " +
                           (place.asked.find_first_of(" '(") == std::string::npos ? place.asked
                                                                                   : "\"" + place.asked + "\"") +
                           " elke dag draait";
    checked.nothingToCheck = true;
    checked.missing.push_back(
        "het logboek van de kansen (" + (folder.path.empty() ? std::string("geen map") : folder.path) +
        ") heeft geen kansen voor " + records::ShownSpan(window.from, window.to) + "; het logboek vult zich als " + daily);
    return checked;
  }
  FetchFlags flags{plan.refresh, terminal.Shown(), plan.confirmed, false};
  const Observed observed = AtObservers(plan, sink);
  // The climate: only the months of the days checked, each month of the
  // thirty years in one request, as the normal asks them; kept for good.
  std::vector<unsigned> months;
  for (std::chrono::sys_days day = window.from - days{window.leads}; day <= window.to; day += days{1}) {
    const auto month = static_cast<unsigned>(std::chrono::year_month_day{day}.month());
    if (std::find(months.begin(), months.end(), month) == months.end()) months.push_back(month);
  }
  const records::SeriesResult climate =
      Observe(plan, observed.stations, FirstClimateDay(), LastClimateDay(), DayOrigin::Climate(), observed.sink,
              {plan.refresh, terminal.Shown(), plan.confirmed, false, true, months}, terminal);
  flags.cacheSaid = true;  // the first fetcher said it
  // What was observed: the window and the leads' days before it, for
  // "gisteren".
  const records::SeriesResult seen =
      Observe(plan, observed.stations, window.from - days{window.leads}, window.to, DayOrigin{},
              observed.sink, flags, terminal);
  checked.missing = ObserversSaid(plan, "getoetst aan de waarnemingen");
  for (std::string& gap : ObservationGaps(seen)) checked.missing.push_back(std::move(gap));
  for (const records::SeriesResult* result : {&climate, &seen}) {
    if (result->flawCount > 0) checked.missing.push_back(UnusableValues(*result));
  }
  return checked;
}

}  // namespace run
