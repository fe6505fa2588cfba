#include "ensemble_fetch.h"

#include <cstdio>

namespace fetch {
namespace {

ForecastRequest RequestFor(const ForecastOptions& options, const ForecastPlace& place) {
  return {place.latitude, place.longitude, options.today, options.days, options.columns};
}

}  // namespace

void FetchEnsemble(const ForecastOptions& options, const Get& get, std::FILE* out) {
  SourceOptions sourceOptions = SourceOptionsFor(options, "kansen", kForecastKept);
  ForecastSource source(std::move(sourceOptions), get);
  std::size_t requests = 0;
  for (const ForecastPlace& place : options.places) {
    if (!source.MayHold(EnsembleQuery(RequestFor(options, place)))) ++requests;
  }
  CheckRequestCount(requests, options.confirmed, "Open-Meteo");
  std::vector<ForecastPlace> members;
  std::string lines;
  for (const ForecastPlace& place : options.places) {
    const ForecastRequest request = RequestFor(options, place);
    EnsembleHours ensemble;
    const auto read = [&](std::string_view body) {
      ensemble = ReadEnsemble(body, request);
      return GridPoint{ensemble.latitude, ensemble.longitude};
    };
    (void)source.AskWith(EnsembleQuery(request), read, place.latitude, place.longitude,
                         RequestDescribed("ensemble", place.name, request), false);
    for (const auto& [member, hours] : ensemble.members) {
      const int code = place.number * kMemberCode + member;
      members.push_back(
          {code, place.name + ", lid " + std::to_string(member), place.latitude, place.longitude});
      lines += ForecastRecordLines(hours, request, code);
    }
  }
  const std::string header =
      ForecastRecordHeader(members, options.columns,
                           "Open-Meteo (CC BY 4.0), ensemble UK Met Office MOGREPS-G (" +
                               std::string(kEnsembleModel) + ")");
  if (std::fputs(header.c_str(), out) < 0 || std::fputs(lines.c_str(), out) < 0 ||
      std::fflush(out) != 0) {
    throw FetchError("kan de kansen niet doorgeven", false);
  }
}

}  // namespace fetch
