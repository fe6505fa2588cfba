#include "reeks_odds.h"

#include "clock.h"
#include "knmi_stations.h"
#include "odds_log.h"
#include "parent_report.h"
#include "reeks_helpers.h"

namespace {

using std::chrono::days;

// The station number the ensemble's record gives member m of the place
// numbered n, as dagwaarde-ophalen numbers them: n x kMemberCode + m.
constexpr int kMemberCode = 100;
constexpr int kMostMembers = 100;

// "De Bilt (260), lid 3" for every member a place may have, for messages.
std::vector<PlaceAsked> MemberNames(const std::vector<PlaceAsked>& places) {
  std::vector<PlaceAsked> members;
  for (const PlaceAsked& place : places) {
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

}  // namespace

EnsembleDays ScoreEnsemble(const RunPlan& plan, const ScoredDaySink& sink, Terminal& terminal) {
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
    if (word.starts_with(records::kModelRunWord)) {
      ensemble.modelRun =
          records::ParseTimeText(std::string_view(word).substr(records::kModelRunWord.size()), 'T', true);
    }
  }
  for (int code : result.stationsFound) ++ensemble.members[code / kMemberCode];
  // The fetcher gives every place asked, or fails.
  for (const PlaceAsked& place : plan.places) {
    if (ensemble.members.count(place.number) == 0) {
      throw HelperFailed("dagwaarde-ophalen gaf niet de gevraagde kansen: " + place.name +
                         " ontbreekt");
    }
  }
  if (result.flawCount > 0) ensemble.afterwords.push_back(UnusableValues(result));
  return ensemble;
}

CheckedDays CheckOdds(const RunPlan& plan, const ScoredDaySink& sink, const OddsSink& odds,
                      Terminal& terminal) {
  CheckedDays checked;
  const records::OddsLogFolder folder = records::DefaultOddsLogFolder();
  const auto notice = [&terminal](const std::string& text) { terminal.Say(text); };
  const CheckWindow& window = plan.check;
  bool anyInWindow = false;
  for (const PlaceAsked& place : plan.places) {
    for (const records::LoggedOdds& logged :
         records::ReadOddsLog(folder, records::OddsLogName(place.number), notice)) {
      if (logged.odds.station != place.number) continue;
      odds(logged);
      const auto lead = (logged.odds.date - std::chrono::floor<days>(logged.Issued())).count();
      anyInWindow = anyInWindow || (logged.odds.date >= window.from && logged.odds.date <= window.to &&
                                    lead >= 0 && lead < window.leads);
    }
  }
  // A log without odds for the window (the first check, say): nothing to
  // score them against is asked for, and the user is told how the log fills.
  if (!anyInWindow) {
    const PlaceAsked& place = plan.places.front();
    const std::string station = std::to_string(place.number);
    checked.nothingToCheck = true;
    checked.missing.push_back(
        "het logboek van de kansen (" + (folder.path.empty() ? std::string("geen map") : folder.path) +
        ") heeft geen kansen voor " + records::ShownDate(window.from) + " t/m " +
        records::ShownDate(window.to) + "; het vult zich met dagwaarde-reeks --kansen, elke dag, "
        "bijvoorbeeld met de ochtendtaak: systemctl --user enable --now dagwaarde-kansen@" + station +
        ".timer");
    return checked;
  }
  FetchFlags flags{plan.refresh, terminal.Shown(), plan.confirmed, false};
  // The climate: whole years, which the fetcher keeps for good.
  const records::SeriesResult climate =
      Observe(plan, std::chrono::sys_days{records::kClimateFirst / std::chrono::January / 1},
              std::chrono::sys_days{records::kClimateLast / std::chrono::December / 31},
              DayOrigin::Climate(), sink, flags, terminal);
  flags.cacheSaid = true;  // the first fetcher said it
  // What was observed: the window and the leads' days before it, for
  // "gisteren".
  const records::SeriesResult seen = Observe(plan, window.from - days{window.leads}, window.to,
                                             DayOrigin{}, sink, flags, terminal);
  checked.missing = ObservationGaps(seen);
  for (const records::SeriesResult* result : {&climate, &seen}) {
    if (result->flawCount > 0) checked.missing.push_back(UnusableValues(*result));
  }
  return checked;
}
