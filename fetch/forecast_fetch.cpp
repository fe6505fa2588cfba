#include "forecast_fetch.h"

#include <cstdio>

#include "forecast_source.h"

namespace fetch {

void FetchForecast(const ForecastOptions& options, const Get& get, std::FILE* out) {
  ForecastSource source(SourceOptionsFor(options, "verwachting", kForecastKept), get);
  // The places asked together, each answer read into its place's hours.
  std::vector<ForecastRequest> requests;
  for (const ForecastPlace& place : options.places) {
    requests.push_back({place.latitude, place.longitude, options.today, options.days, options.columns});
  }
  std::vector<ForecastHours> hoursOf(options.places.size());
  std::vector<ForecastSource::PlaceAsk> asks;
  for (std::size_t i = 0; i < options.places.size(); ++i) {
    const ForecastRequest& request = requests[i];
    asks.push_back({ForecastQuery(request), {}, request.latitude, request.longitude,
                    [&hoursOf, &request, i](std::string_view body) {
                      hoursOf[i] = ReadForecast(body, request);
                      return GridPoint{hoursOf[i].latitude, hoursOf[i].longitude};
                    },
                    RequestDescribed("verwachting", options.places[i].name, request)});
  }
  CheckRequestCount(source.CallsNeeded(asks, options.days), options.confirmed, "Open-Meteo",
                    kOpenMeteoLimits, true);
  (void)source.AskPlaces(asks, options.days, false);
  std::string lines;
  for (std::size_t i = 0; i < options.places.size(); ++i) {
    const ForecastPlace& place = options.places[i];
    const ForecastRequest& request = requests[i];
    const ForecastHours& hours = hoursOf[i];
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
