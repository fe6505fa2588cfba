/*
 * Checks past forecasts against observed days: PlanCheck turns the arguments into a validated
 * window, and CheckForecasts fetches and scores both sides. The forecast runs are scored first,
 * under made-up station numbers that carry the lead, and are decoded as the rows arrive. The
 * observations follow under their real numbers. Both streams end up in one ForecastCheck, which is
 * returned after the gaps and unusable values have been reported on the terminal.
 */
#include "reeks_check.h"

#include <algorithm>

#include "knmi_stations.h"
#include "parent_report.h"
#include "thin_result.h"
#include "reeks_helpers.h"
#include "helper_process.h"

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// The station number the runs' record gives a station's days at a lead.
constexpr int kLeadCode = 100;

}  // namespace

// The checks rely on UsageError not returning: `known`, for one, is dereferenced straight after
// its test.
CheckPlan PlanCheck(const cli::ParsedCommandLine& arguments, const records::SeriesOptions& options) {
  CheckPlan plan;
  if (options.filter.stations.empty()) UsageError("--toets heeft --station nodig");
  for (int station : options.filter.stations) {
    const std::optional<records::StationInfo> known = records::KnmiStation(station);
    if (!known) UsageError("station " + std::to_string(station) + " staat niet in de lijst (--stations)");
    plan.places.push_back({station, known->name, known->latitude, known->longitude});
  }
  plan.leads = ForecastDays(arguments, 7);
  // The clock is floored to whole days in UTC, so yesterday is the last day that has fully passed.
  const sys_days yesterday =
      std::chrono::floor<days>(std::chrono::system_clock::now()) - days{1};
  plan.to = options.filter.to.value_or(yesterday);
  if (plan.to > yesterday) {
    UsageError("--tot ligt na gisteren (UT): van latere dagen is nog niets waargenomen");
  }
  // Both ends count, so 29 days back gives a default window of 30 days.
  plan.from = options.filter.from.value_or(plan.to - days{29});
  if (plan.from > plan.to) UsageError("--van ligt na --tot");
  // Observations are also needed for the days before the window, one per lead. With 7 leads, the
  // earliest start accepted is 7 days after the first hourly day.
  if (plan.from - days{plan.leads} < records::kFirstHourlyDay) {
    UsageError("de uurgegevens van het KNMI beginnen op " + ShownDate(records::kFirstHourlyDay) +
               "; kies bij --dagen " + std::to_string(plan.leads) + " een --van op of na " +
               ShownDate(records::kFirstHourlyDay + days{plan.leads}));
  }
  plan.refresh = arguments.Has("vernieuw");
  plan.confirmed = arguments.Has("akkoord");
  return plan;
}

records::ForecastCheck CheckForecasts(const CheckPlan& plan, const records::SeriesOptions& options,
                                      Terminal& terminal, bool& defaultModelUsed) {
  records::ForecastCheck check(plan.from, plan.to, plan.leads);
  const auto progress = [&terminal](std::optional<double> share) { terminal.Progress(share); };

  // The runs first: a check that would ask the service too often stops
  // before anything is asked.
  FetchFlags flags{plan.refresh, terminal.Shown(), plan.confirmed, false};
  // What the runs forecast: a station of its own per station and lead.
  std::vector<PlaceAsked> codes;
  records::SeriesOptions forecast = options;
  forecast.filter.stations.clear();
  for (const PlaceAsked& place : plan.places) {
    for (int lead = 0; lead < plan.leads; ++lead) {
      // Station 260 at lead 3 becomes 26003. Leads must stay below kLeadCode, or they would run
      // into the next station's numbers.
      codes.push_back({place.number * kLeadCode + lead,
                       place.name + " (" + std::to_string(place.number) + "), " +
                           std::to_string(lead) + (lead == 1 ? " dag" : " dagen") + " vooruit",
                       place.latitude, place.longitude, /*numbered=*/false});
      forecast.filter.stations.push_back(codes.back().number);
    }
  }
  forecast.filter.from = plan.from;
  forecast.filter.to = plan.to;
  forecast.wholeSpan = true;
  forecast.inputName = "runs van Open-Meteo";
  forecast.describeFlaw = ForecastFlawText(codes);
  StartRuns(plan.places, plan.from, plan.to, plan.leads, options.variants, flags);
  std::set<std::string> told;
  // "-" makes the scorer read standard input, where the fetcher's record comes in, so StartRuns
  // has to come first.
  const records::SeriesResult runs = ScoreFetched([&] {
    return records::ScoreSeries(
        {"-"}, forecast,
        [&check](const records::DayScore& row) {
          records::DayScore original = row;
          // Undoes the coding: 26003 / 100 gives station 260 and 26003 % 100 gives lead 3. The row
          // itself is const, hence the copy.
          original.station = row.station / kLeadCode;
          check.AddForecast(original, row.station % kLeadCode);
        },
        progress);
  }, &told);
  defaultModelUsed = told.count(records::kDefaultModelUsed) > 0;
  terminal.ClearProgress();
  // What was observed: the window and the leads' days before it, for
  // "gisteren".
  records::SeriesOptions observed = options;
  // With 7 leads and a window from 1 June, this starts on 25 May: a forecast 6 days ahead is made
  // on 26 May, and its "gisteren" is the day before that.
  observed.filter.from = plan.from - days{plan.leads};
  observed.filter.to = plan.to;
  observed.wholeSpan = true;
  observed.inputName = "uurgegevens van het KNMI";
  flags.cacheSaid = true;  // the first fetcher said it
  StartFetching(observed.filter, options.variants, flags);
  const records::SeriesResult seen = ScoreFetched([&] {
    return records::ScoreSeries(
        {"-"}, observed, [&check](const records::DayScore& row) { check.AddObserved(row); },
        progress);
  });
  terminal.ClearProgress();

  // What is missing: days without observations, days without a forecast
  // at a lead, and a result without any pair.
  for (const auto& [station, empty] : seen.emptyDays) {
    const std::string name = records::StationText(station, seen.stations);
    terminal.Say(name + ": geen waarnemingen op " + empty.Text());
  }
  for (const auto& [code, empty] : runs.emptyDays) {
    // The runs' gaps are keyed by coded number, so the name, with its lead, is looked up in
    // `codes` and not among the real stations.
    for (const PlaceAsked& place : codes) {
      if (place.number == code) terminal.Say(place.name + ": geen verwachting op " + empty.Text());
    }
  }
  const std::vector<records::CheckSummary> summary = check.Summary();
  // Reference rows don't count here: they can't show that a forecast was paired with an
  // observation.
  if (std::none_of(summary.begin(), summary.end(),
                   [](const records::CheckSummary& row) { return !row.reference && row.days > 0; })) {
    terminal.Say("geen enkele dag met zowel een verwachte als een waargenomen dagwaarde; de cijfers "
                 "blijven leeg");
  }
  for (const records::SeriesResult* result : {&seen, &runs}) {
    // The count guards front(), which needs at least one recorded flaw.
    if (result->flawCount > 0) {
      terminal.Say(std::to_string(result->flawCount) +
                   (result->flawCount == 1 ? " ongeldige waarde" : " ongeldige waarden") +
                   " niet gebruikt, de eerste: " + result->firstFlaws.front());
    }
  }
  return check;
}
