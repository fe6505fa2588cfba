#include "reeks_check.h"

#include <algorithm>

#include "helper_process.h"
#include "knmi_stations.h"
#include "ophalen.h"
#include "parent_report.h"
#include "thin_result.h"

namespace run {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// The station number the runs' record gives a station's days at a lead.
constexpr int kLeadCode = 100;

}  // namespace

records::SeriesResult Observe(const plan::RunPlan& plan, const std::vector<int>& stations, sys_days from,
                              sys_days to, const DayOrigin& origin, const ScoredDaySink& sink,
                              const FetchFlags& flags, Terminal& terminal) {
  records::SeriesOptions observed = plan.options;
  observed.filter.stations = stations;
  observed.filter.from = from;
  observed.filter.to = to;
  observed.wholeSpan = true;
  observed.inputName = "uurgegevens van het KNMI";
  StartFetching(observed.filter, plan.options.variants, flags);
  const records::SeriesResult seen = ScoreFetched([&] {
    return records::ScoreSeries(
        {"-"}, observed, [&](const records::DayScore& row) { sink(row, origin); },
        [&terminal](std::optional<double> share) { terminal.Progress(share); });
  });
  terminal.ClearProgress();
  return seen;
}

std::vector<std::string> ObservationGaps(const records::SeriesResult& seen) {
  std::vector<std::string> lines;
  for (const auto& [station, empty] : seen.emptyDays) {
    lines.push_back(summaries::StationText(station, seen.stations) + ": geen waarnemingen op " + empty.Text());
  }
  return lines;
}

std::string UnusableValues(const records::SeriesResult& result) {
  if (result.flawCount == 0) return {};
  return std::to_string(result.flawCount) +
         (result.flawCount == 1 ? " ongeldige waarde" : " ongeldige waarden") +
         " niet gebruikt, de eerste: " + result.firstFlaws.front();
}

CheckedDays CheckForecasts(const plan::RunPlan& plan, const ScoredDaySink& sink, Terminal& terminal) {
  const records::SeriesOptions& options = plan.options;
  const plan::CheckWindow& window = plan.check;
  CheckedDays checked;
  const auto progress = [&terminal](std::optional<double> share) { terminal.Progress(share); };

  // The runs first: a check that would ask the service too often stops
  // before anything is asked.
  FetchFlags flags{plan.refresh, terminal.Shown(), plan.confirmed, false};
  // What the runs forecast: a station of its own per station and lead.
  std::vector<plan::PlaceAsked> codes;
  records::SeriesOptions forecast = options;
  forecast.filter.stations.clear();
  for (const plan::PlaceAsked& place : plan.places) {
    for (int lead = 0; lead < window.leads; ++lead) {
      codes.push_back({place.number * kLeadCode + lead,
                       place.name + " (" + std::to_string(place.number) + "), " +
                           std::to_string(lead) + (lead == 1 ? " dag" : " dagen") + " vooruit",
                       place.latitude, place.longitude, /*numbered=*/false});
      forecast.filter.stations.push_back(codes.back().number);
    }
  }
  forecast.filter.from = window.from;
  forecast.filter.to = window.to;
  forecast.wholeSpan = true;
  forecast.inputName = "runs van Open-Meteo";
  forecast.describeFlaw = ForecastFlawText(codes);
  StartRuns(plan.places, window.from, window.to, window.leads, options.variants, flags);
  std::set<std::string> told;
  const records::SeriesResult runs = ScoreFetched([&] {
    return records::ScoreSeries(
        {"-"}, forecast,
        [&sink](const records::DayScore& row) {
          records::DayScore original = row;
          original.station = row.station / kLeadCode;
          sink(original, DayOrigin::Lead(row.station % kLeadCode));
        },
        progress);
  }, &told);
  checked.defaultModelUsed = told.count(care::kDefaultModelUsed) > 0;
  terminal.ClearProgress();
  // What was observed: the window and the leads' days before it, for
  // "gisteren".
  flags.cacheSaid = true;  // the first fetcher said it
  const records::SeriesResult seen =
      Observe(plan, options.filter.stations, window.from - days{window.leads}, window.to,
              DayOrigin{}, sink, flags, terminal);

  // What is missing: days without observations, days without a forecast
  // at a lead; and the unusable values.
  checked.missing = ObservationGaps(seen);
  for (const auto& [code, empty] : runs.emptyDays) {
    for (const plan::PlaceAsked& place : codes) {
      if (place.number == code) checked.missing.push_back(place.name + ": geen verwachting op " + empty.Text());
    }
  }
  for (const records::SeriesResult* result : {&seen, &runs}) {
    if (result->flawCount > 0) checked.missing.push_back(UnusableValues(*result));
  }
  return checked;
}

}  // namespace run
