#include "runs_fetch.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace fetch {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// "2024-01-01 t/m 2024-01-03, 2024-01-07": runs of consecutive days.
std::string RunsText(const std::vector<sys_days>& runs) {
  std::string text;
  for (std::size_t i = 0; i < runs.size();) {
    std::size_t j = i;
    while (j + 1 < runs.size() && runs[j + 1] == runs[j] + days{1}) ++j;
    text += (i == 0 ? "" : ", ") + records::ShownDate(runs[i]);
    if (j > i) text += " t/m " + records::ShownDate(runs[j]);
    i = j + 1;
  }
  return text;
}

// Whether a value of the columns on the days from `first` to `last` came
// from the default model.
bool UsesDefaultModel(const ForecastHours& hours, const std::vector<records::Column>& columns,
                      sys_days first, sys_days last) {
  const auto variables = ForecastVariables();
  for (std::size_t v = 0; v < variables.size(); ++v) {
    const bool read = std::any_of(variables[v].columns.begin(), variables[v].columns.end(),
                                  [&](records::Column column) {
                                    return std::find(columns.begin(), columns.end(), column) !=
                                           columns.end();
                                  });
    if (!read) continue;
    for (sys_days day : hours.fromDefaultModel[v]) {
      if (first <= day && day <= last) return true;
    }
  }
  return false;
}

}  // namespace

std::string RunsQuery(const ForecastRequest& request, sys_days run) {
  return ForecastQuery(request) + "&run=" + records::ShownDate(run) + "T00:00";
}

ForecastRequest RunRequest(double latitude, double longitude, sys_days run) {
  return {latitude, longitude, run, kMaxForecastDays,
          std::vector<records::Column>(records::kColumns.begin(), records::kColumns.end())};
}

std::string RunEntryName(const ForecastRequest& request) {
  char place[64];
  std::snprintf(place, sizeof place, "-%.4f-%.4f", request.latitude, request.longitude);
  return "run-" + records::ShownDate(request.first) + place;
}

void FetchRuns(const RunsOptions& options, const Get& get, std::FILE* out) {
  ForecastSource source(SourceOptionsFor(options, "runs", std::nullopt), get);
  // Entries of the older shape, one per query, are replaced by the new.
  source.ForgetOlderShape("latitude");
  const sys_days firstRun = options.first - days{options.leads - 1};
  const auto runCount = static_cast<std::size_t>((options.last - firstRun).count()) + 1;
  const std::size_t total = runCount * options.places.size();
  // Every place and run, the places of a run asked together.
  std::vector<ForecastRequest> requests;
  std::vector<std::pair<std::size_t, sys_days>> of;  // per request: its place and run
  for (std::size_t p = 0; p < options.places.size(); ++p) {
    for (sys_days run = firstRun; run <= options.last; run += days{1}) {
      requests.push_back(RunRequest(options.places[p].latitude, options.places[p].longitude, run));
      of.emplace_back(p, run);
    }
  }
  std::vector<std::optional<ForecastHours>> answers(requests.size());
  std::vector<ForecastSource::PlaceAsk> asks;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const ForecastRequest& request = requests[i];
    const auto [p, run] = of[i];
    asks.push_back({RunsQuery(request, run), RunEntryName(request), request.latitude,
                    request.longitude,
                    [&answers, &request, i](std::string_view body) {
                      answers[i] = ReadForecast(body, request);
                      return GridPoint{answers[i]->latitude, answers[i]->longitude};
                    },
                    "modelrun van " + records::ShownDate(run) + " voor " + options.places[p].name});
  }
  CheckRequestCount(source.CallsNeeded(asks, kMaxForecastDays), options.confirmed, "Open-Meteo",
                    kOpenMeteoLimits, true);
  const std::vector<std::string> refusals = source.AskPlaces(
      asks, kMaxForecastDays, true, [&](std::size_t done) {
        if (options.progress) options.progress(done, total);
      });
  // Per station of the record, its days' lines; and the runs refused, by reason.
  std::map<int, std::map<sys_days, std::string>> lines;
  std::map<std::string, std::vector<sys_days>> refused;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const auto [p, run] = of[i];
    const ForecastPlace& place = options.places[p];
    const ForecastRequest& request = requests[i];
    if (!refusals[i].empty()) {
      std::vector<sys_days>& runs = refused[refusals[i]];
      if (std::find(runs.begin(), runs.end(), run) == runs.end()) runs.push_back(run);
      continue;
    }
    const sys_days lastDay = std::min(run + days{options.leads - 1}, options.last);
    const ForecastHours& hours = *answers[i];
    if (options.defaultModelUsed &&
        UsesDefaultModel(hours, options.columns, std::max(run, options.first), lastDay)) {
      options.defaultModelUsed();
    }
    for (sys_days day = std::max(run, options.first); day <= lastDay; day += days{1}) {
      const int lead = static_cast<int>((day - run).count());  // also the day's index in the run
      lines[RunsStation(place.number, lead)][day] =
          ForecastRecordLines(hours, request, RunsStation(place.number, lead), lead, 1);
    }
  }
  for (const auto& [reason, runs] : refused) {
    if (options.notice) {
      options.notice("Open-Meteo gaf geen modelrun van " + RunsText(runs) + "; die dagen ontbreken (Open-Meteo "
                     "zegt: \"" + reason + "\")");
    }
  }
  std::vector<ForecastPlace> stations;
  for (const ForecastPlace& place : options.places) {
    for (int lead = 0; lead < options.leads; ++lead) {
      ForecastPlace station = place;
      station.number = RunsStation(place.number, lead);
      stations.push_back(station);
    }
  }
  const std::vector<records::Column> every(records::kColumns.begin(), records::kColumns.end());
  std::string text = ForecastRecordHeader(stations, every);
  for (const auto& [station, byDay] : lines) {
    for (const auto& [day, dayLines] : byDay) text += dayLines;
  }
  if (std::fputs(text.c_str(), out) < 0 || std::fflush(out) != 0) {
    throw FetchError("kan de runs niet doorgeven", false);
  }
}

}  // namespace fetch
