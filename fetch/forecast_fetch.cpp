#include "forecast_fetch.h"

#include <cstdio>

#include "forecast_source.h"

namespace fetch {

void FetchForecast(const ForecastOptions& options, const Get& get, std::FILE* out) {
  ForecastSource source(SourceOptionsFor(options, "verwachting", kForecastKept), get);
  std::size_t requests = 0;
  for (const ForecastPlace& place : options.places) {
    const ForecastRequest request{place.latitude, place.longitude, options.today, options.days,
                                  options.columns};
    if (!source.MayHold(ForecastQuery(request))) ++requests;
  }
  CheckRequestCount(requests, options.confirmed, "Open-Meteo", kOpenMeteoLimits);
  std::string lines;
  for (const ForecastPlace& place : options.places) {
    const ForecastRequest request{place.latitude, place.longitude, options.today, options.days,
                                  options.columns};
    const ForecastHours hours =
        *source.Ask(ForecastQuery(request), request, RequestDescribed("verwachting", place.name, request), false).hours;
    const std::string note = DefaultModelNote(hours);
    if (!note.empty() && options.defaultModelUsed) options.defaultModelUsed();
    if (!note.empty() && options.notice) {
      options.notice(place.name + ": uit het standaardmodel van Open-Meteo, waar het KNMI-model niets gaf: " +
                     note);
    }
    lines += ForecastRecordLines(hours, request, place.number);
  }
  const std::string header = ForecastRecordHeader(options.places, options.columns);
  if (std::fputs(header.c_str(), out) < 0 || std::fputs(lines.c_str(), out) < 0 ||
      std::fflush(out) != 0) {
    throw FetchError("kan de verwachting niet doorgeven", false);
  }
}

}  // namespace fetch
