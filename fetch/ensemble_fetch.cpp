#include "ensemble_fetch.h"

#include <cstdio>

namespace fetch {
namespace {

ForecastRequest RequestFor(const ForecastOptions& options, const ForecastPlace& place) {
  return {place.latitude, place.longitude, options.today, options.days, options.columns};
}

// The cache entry of a query: of its model run where that is known.
std::string EntryName(const std::string& query, std::optional<ModelRun> run) {
  return run ? CacheKey(query) + "_run_" + ModelRunKey(*run) : std::string();
}

}  // namespace

std::optional<ServedRun> AskModelRun(const ServiceUse& use,
                                     const std::function<HttpAnswer()>& get) {
  Patience patience;
  patience.attempts = use.attempts;
  patience.firstPause = use.firstPause;
  patience.waiting = use.waiting;
  try {
    const HttpAnswer answer =
        AskPatiently(get, [](long status) { return status == 200; }, "Open-Meteo", patience);
    return ReadModelRun(answer.body, use.now);
  } catch (const FetchError& error) {
    if (use.notice) {
      use.notice(std::string("welke modelrun het ensemble heeft, is niet bekend (") + error.what() +
                 "); de kansen krijgen in het logboek het tijdstip van vragen");
    }
    return std::nullopt;
  }
}

void FetchEnsemble(const ForecastOptions& options, const Get& get, std::optional<ModelRun> run,
                   std::FILE* out) {
  SourceOptions sourceOptions = SourceOptionsFor(options, "kansen", kForecastKept);
  ForecastSource source(std::move(sourceOptions), get);
  // The places asked together, each answer read into its place's members.
  std::vector<ForecastRequest> requests;
  for (const ForecastPlace& place : options.places) requests.push_back(RequestFor(options, place));
  std::vector<EnsembleHours> ensembles(options.places.size());
  std::vector<ForecastSource::PlaceAsk> asks;
  for (std::size_t i = 0; i < options.places.size(); ++i) {
    const ForecastRequest& request = requests[i];
    const std::string query = EnsembleQuery(request);
    asks.push_back({query, EntryName(query, run), request.latitude, request.longitude,
                    [&ensembles, &request, i](std::string_view body) {
                      ensembles[i] = ReadEnsemble(body, request);
                      return GridPoint{ensembles[i].latitude, ensembles[i].longitude};
                    },
                    RequestDescribed("ensemble", options.places[i].name, request)});
  }
  CheckRequestCount(source.CallsNeeded(asks, options.days), options.confirmed, "Open-Meteo",
                    kOpenMeteoLimits, true);
  (void)source.AskPlaces(asks, options.days, false);
  std::vector<ForecastPlace> members;
  std::string lines;
  for (std::size_t i = 0; i < options.places.size(); ++i) {
    const ForecastPlace& place = options.places[i];
    const ForecastRequest& request = requests[i];
    for (const auto& [member, hours] : ensembles[i].members) {
      const int code = place.number * kMemberCode + member;
      members.push_back(
          {code, place.name + ", lid " + std::to_string(member), place.latitude, place.longitude});
      lines += ForecastRecordLines(hours, request, code);
    }
  }
  const std::string header =
      ForecastRecordHeader(members, options.columns,
                           "Open-Meteo (CC BY 4.0), ensemble van het Britse Met Office, MOGREPS-G (" +
                               std::string(kEnsembleModel) + ")");
  if (std::fputs(header.c_str(), out) < 0 || std::fputs(lines.c_str(), out) < 0 ||
      std::fflush(out) != 0) {
    throw FetchError("kan de kansen niet doorgeven", false);
  }
}

}  // namespace fetch
