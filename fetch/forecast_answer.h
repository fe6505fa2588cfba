// KNMI's forecast model as Open-Meteo serves it, turned into an hourly
// record in KNMI's own columns, so that a forecast day is scored exactly as
// the same values in a KNMI file would be.
//
// The request asks each variable of both `knmi_seamless` (HARMONIE-AROME
// for two and a half days, then ECMWF) and Open-Meteo's default model
// `best_match`; hour by hour the KNMI model's value is taken, else the
// default model's, else the value is missing. Times are in UT: KNMI's block
// HH of a day is the hour that ends at HH:00, so blocks 1 to 24 of a day
// are the answer's times 01:00 of that day to 00:00 of the next.
//
// The conversion (round: halves up):
//   N  from cloud_cover (%):        0 is 0, 100 is 8, else round(% / 12.5) within 1 to 7
//   FH from wind_speed_10m (m/s):   round(m/s x 10)
//   RH from precipitation (mm):     0 is 0, below 0.05 is -1, else round(mm x 10)
//   DR from precipitation (mm):     10 (the whole hour) from 0.1 mm, else 0
//   M  from visibility (m):         1 below 1000 m, else 0
//   SQ from sunshine_duration (s):  0 is 0, below 180 is -1, else round(s / 360)
//
// A value the variable cannot have (cloud cover outside 0 to 100 %, wind
// below 0 or above 113 m/s, the strongest ever measured, precipitation
// below 0 or above 400 mm in an hour, visibility below 0, sunshine outside
// 0 to 3600 s in an hour) is never converted: the record holds it as the
// service gave it, "wind_speed_10m_knmi_seamless=1e+09 m/s", which the
// record reader takes for an unusable value (ongeldig).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hour_record.h"
#include "http_client.h"

namespace fetch {

// The service's own error answer ({"error": true, "reason": ...}): it
// refused the request, for the reason it gives.
class ServiceRefusal : public FetchError {
 public:
  explicit ServiceRefusal(std::string reason)
      : FetchError("Open-Meteo weigert de vraag; Open-Meteo zegt: \"" + reason + "\"", false),
        reason_(std::move(reason)) {}
  [[nodiscard]] const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// Open-Meteo's forecast endpoint.
inline constexpr const char* kForecastUrl = "https://api.open-meteo.com/v1/forecast";
// The most days the forecast API gives.
inline constexpr int kMaxForecastDays = 16;

struct ForecastRequest {
  double latitude = 0;
  double longitude = 0;
  std::chrono::sys_days first;  // today (UT)
  int days = 7;
  std::vector<records::Column> columns;  // the KNMI columns asked
};

// A forecast variable, its unit, the KNMI columns made from it, and the
// values it can have.
struct ForecastVariable {
  std::string_view name;
  std::string_view unit;
  std::vector<records::Column> columns;
  double low;
  double high;
  std::string_view shown;  // its Dutch name in messages: "zicht"
};
[[nodiscard]] std::span<const ForecastVariable> ForecastVariables();

// The query of the GET: latitude, longitude, the variables the columns
// need, both models, m/s, GMT and the hours of the days asked.
[[nodiscard]] std::string ForecastQuery(const ForecastRequest& request);

// One request for several places: their queries (alike but for latitude
// and longitude, which come first) as one, the places' latitudes and
// longitudes as comma-separated lists in the same order.
[[nodiscard]] std::string PlacesQuery(const std::vector<std::string>& queries);

// The part of a query that places asked together share: all but its
// latitude and longitude.
[[nodiscard]] std::string SharedPart(const std::string& query);

// The answers of a request for `places` places: the service answers a list,
// an answer per place in the order asked; each is handed on as the text of
// one place's answer (a single place's answer as it came). Throws
// ServiceRefusal for the service's error answer, FetchError for anything
// else than a list of `places` answers.
[[nodiscard]] std::vector<std::string> SplitAnswers(std::string_view body, std::size_t places);

// What Open-Meteo counts a query for one place as: one call, more for more
// than 10 variables (each model's its own, an ensemble's once per member)
// or more than 14 days (15 variables are 1.5 calls; 5 variables of an
// ensemble of 18 members are 9).
[[nodiscard]] double CallWeight(const std::string& query, int days);

// A column's value from its variable's value, by the table above; nullopt
// for a value the variable cannot have.
[[nodiscard]] std::optional<std::int32_t> ConvertedValue(records::Column column, double value);

struct ForecastHours {
  // The grid point the service answered for, where it says so.
  std::optional<double> latitude;
  std::optional<double> longitude;
  // Per hour from block 1 of the first day on, the columns' values.
  std::vector<records::HourValues> hours;
  // Per variable (in ForecastVariables() order) the days, in order, for
  // which some hour came from the default model.
  std::vector<std::vector<std::chrono::sys_days>> fromDefaultModel;
  // Values the variable cannot have, per hour and column, as the record
  // holds them: "wind_speed_10m_knmi_seamless=1e+09 m/s".
  std::map<std::pair<std::size_t, records::Column>, std::string> impossible;
};

// Reads and checks an answer: JSON of the documented shape, in GMT, the
// variables asked of both models and no other, arrays as long as the
// times, and the times hourly, in order and holding every hour asked; the
// hours asked are taken from it. Throws
// FetchError (not worth retrying) saying what is wrong; the service's own
// error answer ({"error": true, "reason": ...}) is quoted.
[[nodiscard]] ForecastHours ReadForecast(std::string_view body, const ForecastRequest& request);

// An hourly record of forecast hours: a header with a station table line
// per place (number, place and name) and the column line, then each
// place's lines (station `number`: a place numbered by the caller).
struct ForecastPlace {
  int number = 0;    // the station's, or the place's number for the record
  std::string name;  // for the station table and messages
  double latitude = 0;
  double longitude = 0;
};
[[nodiscard]] std::string ForecastRecordHeader(
    std::span<const ForecastPlace> places, std::span<const records::Column> columns,
    std::string_view source = "Open-Meteo (CC BY 4.0), weermodel KNMI HARMONIE-AROME en ECMWF (knmi_seamless)");
// The lines of `dayCount` days from day `firstDay` of the request on (all,
// by default).
[[nodiscard]] std::string ForecastRecordLines(const ForecastHours& hours,
                                              const ForecastRequest& request, int number,
                                              int firstDay = 0, int dayCount = -1);

// "zicht 2026-12-18 t/m 2026-12-21, bewolking 2026-12-20": what came
// from the default model; empty when nothing did.
[[nodiscard]] std::string DefaultModelNote(const ForecastHours& hours);

}  // namespace fetch
