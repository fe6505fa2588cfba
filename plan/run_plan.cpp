#include "run_plan.h"

#include <algorithm>
#include <cmath>

#include "knmi_stations.h"

namespace plan {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// --station: numbers and names; alle is every station of the input, or of
// KNMI's list when the data are fetched.
void ReadStations(const cli::ParsedCommandLine& arguments, RunPlan& plan) {
  std::vector<int>& stations = plan.options.filter.stations;
  for (const std::string& number : arguments.Values("station")) {
    if (IsAll(number)) {
      plan.allStations = true;
    } else {
      stations.push_back(StationNumber(number, plan.notes));
    }
  }
  if (plan.allStations) {
    stations.clear();
    if (plan.source != Mode::kFiles) {
      for (const records::ListedStation& station : records::KnmiStations()) {
        stations.push_back(station.number);
      }
    }
  }
  std::sort(stations.begin(), stations.end());
  stations.erase(std::unique(stations.begin(), stations.end()), stations.end());
}

// --ophalen: the days, at most up to yesterday (KNMI has a day's hours from
// the next day on, in UT); by default yesterday, or the one day --tot names.
void PlanFetch(RunPlan& plan, sys_days today) {
  records::SeriesOptions& options = plan.options;
  if (options.filter.stations.empty()) UsageError("--ophalen heeft --station nodig");
  const sys_days yesterday = today - days{1};
  if (!options.filter.from) options.filter.from = std::min(options.filter.to.value_or(yesterday), yesterday);
  if (*options.filter.from < records::kFirstHourlyDay) {
    UsageError("de uurgegevens van het KNMI beginnen op " + ShownDate(records::kFirstHourlyDay) +
               "; kies een latere --van");
  }
  if (*options.filter.from > yesterday) {
    UsageError("bij --ophalen ligt --van na gisteren (UT): " + ShownDate(*options.filter.from) +
               " na " + ShownDate(yesterday));
  }
  if (!options.filter.to) options.filter.to = yesterday;
  // A row for every asked day, also one KNMI has no data for (yet).
  options.wholeSpan = true;
  options.noDataYetFrom = yesterday + days{1};
}

// --toets: the stations of the list, the window (default the 30 days
// ending yesterday, UT; not after yesterday) and the leads.
void PlanCheck(const cli::ParsedCommandLine& arguments, RunPlan& plan, sys_days today,
               const PlaceLookup& lookup) {
  const records::DayFilter& filter = plan.options.filter;
  plan.places = PlacesAsked(arguments, filter.stations, lookup);
  if (plan.places.empty()) {
    UsageError(plan.odds ? "--toets --kansen heeft --station of --plaats nodig"
                         : "--toets heeft --station nodig");
  }
  // A place's odds are checked against the days of its observer.
  if (plan.odds) {
    plan.observers = FindObservers(plan.places, plan.options.variants);
    for (const PlaceAsked& place : plan.places) {
      if (!plan.observers[place.number].station) {
        UsageError(place.name + ": " + plan.observers[place.number].why + "; --toets --kansen toetst een plaats "
                   "alleen aan een station binnen " + std::to_string(std::lround(kObserverReach)) + " km");
      }
    }
  }

  CheckWindow& check = plan.check;
  check.leads = ForecastDays(arguments, 7, plan.odds ? kMaxOddsDays : kMaxForecastDays);
  const sys_days yesterday = today - days{1};
  check.to = filter.to.value_or(yesterday);
  if (check.to > yesterday) {
    UsageError("--tot ligt na gisteren (UT): van latere dagen is nog niets waargenomen");
  }
  check.from = filter.from.value_or(check.to - days{29});
  if (check.from > check.to) {
    UsageError(filter.to ? std::string("--van ligt na --tot")
                         : "--van (" + ShownDate(check.from) + ") ligt na --tot, standaard gisteren (" +
                               ShownDate(check.to) + ")");
  }
  if (check.from - days{check.leads} < records::kFirstHourlyDay) {
    UsageError("de uurgegevens van het KNMI beginnen op " + ShownDate(records::kFirstHourlyDay) +
               "; kies bij --dagen " + std::to_string(check.leads) + " een --van op of na " +
               ShownDate(records::kFirstHourlyDay + days{check.leads}));
  }
}

// The number of periods of `kind` that the days `from` to `to` touch; a
// winter is of the year of its January.
int PeriodsTouched(summaries::PeriodKind kind, sys_days from, sys_days to) {
  const auto index = [kind](sys_days day) {
    const std::chrono::year_month_day date{day};
    const int months = static_cast<int>(date.year()) * 12 + static_cast<int>(unsigned(date.month())) - 1;
    switch (kind) {
      case summaries::PeriodKind::kYear: return static_cast<int>(date.year());
      case summaries::PeriodKind::kSeason: return (months + 1) / 3;
      case summaries::PeriodKind::kMonth: return months;
    }
    return 0;
  };
  return index(to) - index(from) + 1;
}

// Maps of more periods than fit: refused before anything is read, where
// the window is known.
void CheckPeriodMaps(summaries::PeriodKind kind, const records::DayFilter& filter) {
  if (!filter.from || !filter.to) return;
  const int periods = PeriodsTouched(kind, *filter.from, *filter.to);
  if (periods > kMostPeriodMaps) {
    UsageError("--kaart tekent hoogstens " + std::to_string(kMostPeriodMaps) +
               " periodes, en --van " + ShownDate(*filter.from) + " t/m --tot " + ShownDate(*filter.to) +
               " raakt er " + std::to_string(periods) +
               "; kies een kortere tijd, bv. één jaar (--van 2024-01-01 --tot 2024-12-31)");
  }
}

// The outputs, decided and their temporary files made before any input is
// read.
void PlanOutputs(const cli::ParsedCommandLine& arguments, RunPlan& plan) {
  const std::optional<std::string> picturePath = arguments.Value("plaatje");
  const std::string suffix = picturePath ? PictureSuffix(*picturePath) : "";
  if (plan.map && !picturePath) {
    UsageError("--kaart tekent kaarten in het plaatje; geef het bestand met --plaatje (bv. "
               "--plaatje kaart.png)");
  }
  if (picturePath && !plan.map &&
      (plan.allStations || plan.options.filter.stations.size() > 1 || plan.places.size() > 1)) {
    const bool placeAsked = std::any_of(plan.places.begin(), plan.places.end(),
                                        [](const PlaceAsked& place) { return !place.listed && !place.grid; });
    UsageError(placeAsked
                   ? "een plaatje toont één plaats of station; kies er één (--plaats of --station), of teken een "
                     "kaart met --kaart"
                   : "een plaatje toont één station; kies er één met --station, of teken een kaart met --kaart");
  }
  try {
    if (const auto path = arguments.Value("uitvoer")) {
      plan.csv = std::make_unique<care::OutputFile>(*path);
    }
    if (picturePath) plan.picture = std::make_unique<care::OutputFile>(*picturePath, suffix);
  } catch (const care::OutputError& error) {
    UsageError(error.what());
  }
  std::vector<const care::OutputFile*> outputs;
  for (const care::OutputFile* output : {plan.csv.get(), plan.picture.get()}) {
    if (output != nullptr) outputs.push_back(output);
  }
  CheckOutputsAgainstInputs(outputs, plan.files);
}

}  // namespace

Weekend WeekendOf(sys_days today) {
  const unsigned weekday = std::chrono::weekday{today}.iso_encoding();  // Monday 1 to Sunday 7
  if (weekday == 7) return {today, today};
  const sys_days saturday = today + days{6 - weekday};
  return {saturday, saturday + days{1}};
}

RunPlan MakePlan(const cli::ParsedCommandLine& arguments, std::chrono::system_clock::time_point now,
                 const PlaceLookup& lookup) {
  RunPlan plan;
  plan.source = ModeOf(arguments);
  plan.files = arguments.Positional();
  plan.refresh = arguments.Has("vernieuw");
  plan.confirmed = arguments.Has("akkoord");
  plan.spreadsheet = arguments.Has("rekenblad");
  plan.explain = arguments.Has("uitleg");
  if (plan.explain && plan.spreadsheet) {
    UsageError("--uitleg schrijft tekst, geen CSV: het gaat niet samen met --rekenblad");
  }
  if (plan.explain && arguments.Has("per-dag")) {
    UsageError("--uitleg zegt de cijfers van --toets in woorden, niet de dagen zelf: laat --per-dag weg");
  }
  plan.odds = arguments.Has("kansen");
  plan.map = arguments.Has("kaart");
  plan.now = std::chrono::floor<std::chrono::minutes>(now);
  records::SeriesOptions& options = plan.options;
  options.variants = Variants(arguments.Value("versie").value_or("nmb"));
  options.filter.from = DateOption(arguments, "van");
  options.filter.to = DateOption(arguments, "tot");
  options.strict = arguments.Has("streng");
  ReadStations(arguments, plan);
  if (options.filter.from && options.filter.to && *options.filter.from > *options.filter.to) {
    UsageError("--van ligt na --tot");
  }
  const sys_days today = std::chrono::floor<days>(now);
  if (plan.source == Mode::kFetch) PlanFetch(plan, today);
  if (const auto kind = arguments.Value("overzicht")) {
    plan.period = summaries::PeriodKindNamed(*kind);
    if (!plan.period) UsageError("onbekende periode '" + *kind + "' bij --overzicht (jaar, seizoen of maand)");
    plan.product = ProductKind::kOverview;
    if (plan.map) CheckPeriodMaps(*plan.period, options.filter);
  }
  if (arguments.Has("weekend")) {
    if (arguments.Has("van") || arguments.Has("tot") || arguments.Has("dagen")) {
      UsageError("--weekend kiest zelf de dagen: laat --van, --tot en --dagen weg");
    }
    const Weekend weekend = WeekendOf(today);
    options.filter.from = weekend.first;
    options.filter.to = weekend.last;
    plan.weekend = true;
  }
  if (plan.source == Mode::kForecast) {
    plan.gridKm = GridSpacing(arguments, "--verwachting", kForecastGrid);
    plan.places = ForecastPlaces(arguments, options, today, plan.forecastDays, "--verwachting",
                                 kMaxForecastDays, plan.gridKm, lookup);
  }
  if (plan.source == Mode::kOdds) {
    plan.gridKm = GridSpacing(arguments, "--kansen", kOddsGrid);
    plan.places = ForecastPlaces(arguments, options, today, plan.forecastDays, "--kansen", kMaxOddsDays,
                                 plan.gridKm, lookup);
    plan.observers = FindObservers(plan.places, options.variants);
    plan.product = ProductKind::kOdds;
  }
  if (plan.source == Mode::kCheck) {
    PlanCheck(arguments, plan, today, lookup);
    const bool perDay = arguments.Has("per-dag");
    plan.product = plan.odds
                       ? (perDay ? ProductKind::kOddsCheckDays : ProductKind::kOddsCheckSummary)
                       : (perDay ? ProductKind::kCheckDays : ProductKind::kCheckSummary);
  }
  PlanOutputs(arguments, plan);
  return plan;
}

}  // namespace plan
