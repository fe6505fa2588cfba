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

std::optional<ModelRun> AskModelRun(const ServiceUse& use,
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
  std::size_t requests = 0;
  for (const ForecastPlace& place : options.places) {
    const std::string query = EnsembleQuery(RequestFor(options, place));
    if (!source.MayHold(query, EntryName(query, run))) ++requests;
  }
  CheckRequestCount(requests, options.confirmed, "Open-Meteo", kOpenMeteoLimits);
  std::vector<ForecastPlace> members;
  std::string lines;
  for (const ForecastPlace& place : options.places) {
    const ForecastRequest request = RequestFor(options, place);
    EnsembleHours ensemble;
    const auto read = [&](std::string_view body) {
      ensemble = ReadEnsemble(body, request);
      return GridPoint{ensemble.latitude, ensemble.longitude};
    };
    const std::string query = EnsembleQuery(request);
    (void)source.AskWith(query, read, place.latitude, place.longitude,
                         RequestDescribed("ensemble", place.name, request), false,
                         EntryName(query, run));
    for (const auto& [member, hours] : ensemble.members) {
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
