#include "forecast_answer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "forecast_fetch.h"
#include "hour_texts.h"
#include "http_client.h"
#include "model_grid.h"

namespace fetch {
namespace {

using namespace std::chrono;
using records::Column;
using json = nlohmann::json;

// Values a variable cannot have are never converted, whatever their size:
// no overflow, no wrap, no clamping into range.
TEST(ForecastConversion, refuses_values_the_variable_cannot_have) {
  const double kInfinity = std::numeric_limits<double>::infinity();
  const double kNan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    Column column;
    double value;
    std::optional<std::int32_t> expected;
  } kCases[] = {
      {records::N, 100, 8},           {records::N, 100.01, std::nullopt},
      {records::N, 150, std::nullopt}, {records::N, 3e10, std::nullopt},
      {records::N, -5, std::nullopt},  {records::FH, 113, 1130},
      {records::FH, 113.1, std::nullopt}, {records::FH, 1e9, std::nullopt},
      {records::FH, -0.1, std::nullopt},  {records::RH, 400, 4000},
      {records::RH, 400.1, std::nullopt}, {records::DR, 400.1, std::nullopt},
      {records::RH, 1e9, std::nullopt},   {records::RH, -0.1, std::nullopt},
      {records::DR, -0.1, std::nullopt},  {records::M, -1, std::nullopt},
      {records::M, 1e12, 0},              {records::SQ, 3600, 10},
      {records::SQ, 3601, std::nullopt},  {records::SQ, 1e12, std::nullopt},
      {records::SQ, -1, std::nullopt},    {records::FH, kInfinity, std::nullopt},
      {records::N, kNan, std::nullopt},
  };
  for (const auto& each : kCases) {
    EXPECT_EQ(ConvertedValue(each.column, each.value), each.expected)
        << records::kColumnNames[each.column] << " from " << each.value;
  }
}

// The conversion at its edges, by the documented table.
TEST(ForecastConversion, follows_the_table_at_its_edges) {
  const struct {
    Column column;
    double value;
    std::int32_t expected;
  } kCases[] = {
      {records::N, 0, 0},       {records::N, 0.1, 1},      {records::N, 6.24, 1},
      {records::N, 12.5, 1},    {records::N, 18.75, 2},    {records::N, 93.75, 7},
      {records::N, 99.9, 7},    {records::N, 100, 8},      {records::FH, 0, 0},
      {records::FH, 1.15, 12},  {records::FH, 3.44, 34},   {records::FH, 3.45, 35},
      {records::RH, 0, 0},      {records::RH, 0.01, -1},   {records::RH, 0.04, -1},
      {records::RH, 0.05, 1},   {records::RH, 0.1, 1},     {records::RH, 0.14, 1},
      {records::RH, 0.15, 2},   {records::RH, 12.3, 123},  {records::DR, 0, 0},
      {records::DR, 0.05, 0},   {records::DR, 0.09, 0},    {records::DR, 0.1, 10},
      {records::DR, 4, 10},     {records::M, 999, 1},      {records::M, 999.9, 1},
      {records::M, 1000, 0},    {records::M, 24140, 0},    {records::SQ, 0, 0},
      {records::SQ, 1, -1},     {records::SQ, 179, -1},    {records::SQ, 180, 1},
      {records::SQ, 539, 1},    {records::SQ, 540, 2},     {records::SQ, 3600, 10},
  };
  for (const auto& each : kCases) {
    EXPECT_EQ(ConvertedValue(each.column, each.value), each.expected)
        << records::kColumnNames[each.column] << " from " << each.value;
  }
}

const sys_days kToday{2026y / December / 15};

ForecastRequest Request(std::vector<Column> columns = {records::N, records::FH, records::DR,
                                                      records::RH, records::M},
                        int days = 2) {
  return {52.1, 5.18, kToday, days, std::move(columns)};
}

// "2026-12-15T01:00" and on: the hours of the days asked.
std::vector<std::string> Times(int hours, int startHour = 1) { return HourTexts(kToday, hours, startHour); }

// An answer of the documented shape: every variable of both models, the
// KNMI model's with nulls where `knmiLacks` says.
json Answer(const ForecastRequest& request,
            const std::function<bool(const std::string&, int)>& knmiLacks = {}) {
  const int hours = request.days * 24;
  json answer = {{"latitude", 52.09}, {"longitude", 5.17}, {"generationtime_ms", 0.5},
                 {"utc_offset_seconds", 0}, {"timezone", "GMT"}, {"timezone_abbreviation", "GMT"},
                 {"elevation", 2.0}};
  answer["hourly_units"]["time"] = "iso8601";
  answer["hourly"]["time"] = Times(hours);
  const std::map<std::string, std::function<double(int)>> values{
      {"cloud_cover", [](int i) { return i % 2 == 0 ? 100.0 : 37.5; }},
      {"wind_speed_10m", [](int i) { return 2.0 + i % 7; }},
      {"precipitation", [](int i) { return i % 5 == 0 ? 0.4 : 0.0; }},
      {"visibility", [](int i) { return i % 11 == 0 ? 800.0 : 24000.0; }},
      {"sunshine_duration", [](int i) { return i % 24 > 8 && i % 24 < 16 ? 3600.0 : 0.0; }},
  };
  for (const ForecastVariable& variable : ForecastVariables()) {
    bool needed = false;
    for (Column column : variable.columns) {
      needed = needed || std::find(request.columns.begin(), request.columns.end(), column) !=
                             request.columns.end();
    }
    if (!needed) continue;
    for (const char* model : {"knmi_seamless", "best_match"}) {
      const std::string key = std::string(variable.name) + "_" + model;
      json array = json::array();
      for (int i = 0; i < hours; ++i) {
        if (std::string(model) == "knmi_seamless" && knmiLacks && knmiLacks(key, i)) {
          array.push_back(nullptr);
        } else {
          array.push_back(values.at(std::string(variable.name))(i));
        }
      }
      answer["hourly"][key] = array;
      answer["hourly_units"][key] = std::string(variable.unit);
    }
  }
  return answer;
}

// The service may give more hours than asked (whole days from 00:00, or
// beyond the last day): the hours asked are taken from it.
TEST(ForecastAnswer, takes_the_asked_hours_from_an_answer_with_more) {
  const ForecastRequest request = Request({records::FH}, 2);
  const json asked = Answer(request);
  json more = asked;
  more["hourly"]["time"] = Times(48 + 30, 0);  // 00:00 of the first day, and beyond
  for (const char* key : {"wind_speed_10m_knmi_seamless", "wind_speed_10m_best_match"}) {
    json values = json::array({99.0});  // 00:00, not asked
    for (const json& value : asked["hourly"][key]) values.push_back(value);
    for (int i = 0; i < 29; ++i) values.push_back(50.0);
    more["hourly"][key] = values;
  }
  EXPECT_EQ(ReadForecast(more.dump(), request).hours, ReadForecast(asked.dump(), request).hours);
}

// An impossible value becomes an unusable value in the record, holding
// the service's variable and value; the other columns are unaffected.
TEST(ForecastAnswer, keeps_an_impossible_value_as_the_service_gave_it) {
  const ForecastRequest request = Request({records::FH, records::RH, records::DR}, 1);
  json answer = Answer(request);
  answer["hourly"]["wind_speed_10m_knmi_seamless"][4] = 1e9;
  answer["hourly"]["precipitation_knmi_seamless"][6] = -0.1;
  const ForecastHours hours = ReadForecast(answer.dump(), request);
  EXPECT_FALSE(hours.hours[4][records::FH].has_value());
  EXPECT_FALSE(hours.hours[6][records::RH].has_value());
  EXPECT_EQ(hours.impossible.at({4, records::FH}), "wind_speed_10m_knmi_seamless=1000000000.0 m/s");
  EXPECT_EQ(hours.impossible.at({6, records::DR}), "precipitation_knmi_seamless=-0.1 mm");
  const std::string lines = ForecastRecordLines(hours, request, 260);
  EXPECT_NE(lines.find("260,20261215,5,wind_speed_10m_knmi_seamless=1000000000.0 m/s,"),
            std::string::npos)
      << lines;
}

// A number too large for a double is one impossible value, kept as the
// service wrote it, not an unreadable answer.
TEST(ForecastAnswer, takes_a_number_too_large_for_a_double_as_one_impossible_value) {
  const ForecastRequest request = Request({records::FH, records::N}, 1);
  json answer = Answer(request);
  answer["hourly"]["wind_speed_10m_knmi_seamless"][4] = 12345.0;
  answer["hourly"]["cloud_cover_knmi_seamless"][7] = 54321.0;
  std::string body = answer.dump();
  for (const auto& [number, text] : {std::pair{"12345.0", "1e999"}, std::pair{"54321.0", "-1E400"}}) {
    body.replace(body.find(number), std::string(number).size(), text);
  }
  const ForecastHours hours = ReadForecast(body, request);
  EXPECT_EQ(hours.impossible.at({4, records::FH}), "wind_speed_10m_knmi_seamless=1e999 m/s");
  EXPECT_EQ(hours.impossible.at({7, records::N}), "cloud_cover_knmi_seamless=-1E400 %");
  EXPECT_TRUE(hours.hours[5][records::FH].has_value());
  EXPECT_EQ(hours.latitude, 52.09);
}

TEST(ForecastAnswer, becomes_hours_in_knmi_columns_with_the_default_model_filling_gaps) {
  const ForecastRequest request = Request();
  // The KNMI model lacks visibility from the second day on, and one hour of
  // cloud cover, which the default model then gives; the wind's hour 3 is
  // missing in both.
  json answer = Answer(request, [](const std::string& key, int hour) {
    return (key == "visibility_knmi_seamless" && hour >= 24) ||
           (key == "cloud_cover_knmi_seamless" && hour == 5);
  });
  answer["hourly"]["wind_speed_10m_best_match"][3] = nullptr;
  answer["hourly"]["wind_speed_10m_knmi_seamless"][3] = nullptr;
  const ForecastHours hours = ReadForecast(answer.dump(), request);
  ASSERT_EQ(hours.hours.size(), 48U);
  EXPECT_EQ(hours.hours[0][records::N], 8);
  EXPECT_EQ(hours.hours[1][records::N], 3);
  EXPECT_EQ(hours.hours[5][records::N], 3);
  EXPECT_EQ(hours.hours[0][records::FH], 20);
  EXPECT_FALSE(hours.hours[3][records::FH].has_value());
  EXPECT_EQ(hours.hours[0][records::RH], 4);
  EXPECT_EQ(hours.hours[0][records::DR], 10);
  EXPECT_EQ(hours.hours[1][records::DR], 0);
  EXPECT_EQ(hours.hours[0][records::M], 1);
  EXPECT_EQ(hours.hours[33][records::M], 1);  // 33 % 11: from the default model
  EXPECT_FALSE(hours.hours[0][records::SQ].has_value());  // not asked
  EXPECT_EQ(DefaultModelNote(hours),
            "bewolking 2026-12-15, zicht 2026-12-16");
  // Block 24 of the first day is the answer's 00:00 of the next.
  const std::string record = ForecastRecordLines(hours, request, 260);
  EXPECT_EQ(record.substr(0, record.find('\n')), "260,20261215,1,8,20,10,4,1");
  const std::size_t block24 = record.find("260,20261215,24,");
  EXPECT_NE(block24, std::string::npos);
  EXPECT_EQ(record.find("260,20261216,1,"), record.find('\n', block24) + 1);
}

TEST(ForecastAnswer, the_request_asks_only_what_the_columns_need) {
  EXPECT_EQ(ForecastQuery(Request({records::FH, records::DR, records::RH, records::M, records::SQ}, 7)),
            "latitude=52.1000&longitude=5.1800&hourly=wind_speed_10m,precipitation,visibility,"
            "sunshine_duration&models=knmi_seamless,best_match&wind_speed_unit=ms&timezone=GMT"
            "&start_hour=2026-12-15T01:00&end_hour=2026-12-22T00:00");
}

// Whatever is wrong with an answer is an error that says what, never hours.
TEST(ForecastAnswer, an_answer_that_is_not_what_was_asked_is_an_error) {
  const ForecastRequest request = Request();
  const json good = Answer(request);
  const auto changed = [&](const std::function<void(json&)>& change) {
    json answer = good;
    change(answer);
    return answer.dump();
  };
  const struct {
    const char* name;
    std::string body;
    std::string error;
  } kCases[] = {
      {"web_page", "<!DOCTYPE html><html>Bad gateway</html>", "een webpagina in plaats van JSON"},
      {"empty", "", "een leeg antwoord"},
      {"cut_off", good.dump().substr(0, 300), "geen (hele) JSON"},
      {"service_error", R"({"error": true, "reason": "Latitude must be in range of -90 to 90°."})",
       "Open-Meteo weigert de vraag; Open-Meteo zegt: \"Latitude must be in range of -90 to 90°.\""},
      {"missing_variable",
       changed([](json& a) { a["hourly"].erase("visibility_best_match"); }),
       "variabele visibility_best_match ontbreekt"},
      {"unknown_variable",
       changed([](json& a) { a["hourly"]["temperature_2m_best_match"] = json::array(); }),
       "onbekende variabele temperature_2m_best_match"},
      {"unequal_arrays",
       changed([](json& a) { a["hourly"]["precipitation_knmi_seamless"].erase(0); }),
       "precipitation_knmi_seamless heeft niet 48 waarden"},
      {"not_hourly", changed([](json& a) { a["hourly"]["time"][7] = "2026-12-15T08:30"; }),
       "tijd 8 is \"2026-12-15T08:30\""},
      {"out_of_order",
       changed([](json& a) { std::swap(a["hourly"]["time"][3], a["hourly"]["time"][4]); }),
       "tijd 4 (\"2026-12-15T05:00\") volgt niet een uur na 2026-12-15T03:00"},
      {"other_days",
       changed([](json& a) { a["hourly"]["time"] = Times(48, 25); }),
       "de uren 2026-12-15T01:00 t/m 2026-12-17T00:00 zitten er niet alle in"},
      {"too_few_hours", changed([](json& a) { a["hourly"]["time"].erase(47); }),
       "de uren 2026-12-15T01:00 t/m 2026-12-17T00:00 zitten er niet alle in"},
      {"local_time", changed([](json& a) { a["utc_offset_seconds"] = 3600; }), "tijden niet in GMT"},
      {"wind_in_kmh",
       changed([](json& a) { a["hourly_units"]["wind_speed_10m_best_match"] = "km/h"; }),
       "wind_speed_10m_best_match is niet in m/s"},
      {"text_value", changed([](json& a) { a["hourly"]["cloud_cover_knmi_seamless"][2] = "veel"; }),
       "cloud_cover_knmi_seamless heeft een waarde die geen getal is"},
  };
  for (const auto& each : kCases) {
    try {
      (void)ReadForecast(each.body, request);
      ADD_FAILURE() << each.name << ": accepted";
    } catch (const FetchError& error) {
      EXPECT_NE(std::string(error.what()).find(each.error), std::string::npos)
          << each.name << ": " << error.what();
      EXPECT_FALSE(error.Retry()) << each.name;
    }
  }
}

}  // namespace
}  // namespace fetch

namespace fetch {
namespace {

// The values of a query's parameter: "52.1000,52.2000" as two.
std::vector<std::string> Listed(const std::string& query, const std::string& key) {
  const std::size_t at = query.find(key + "=");
  const std::size_t end = std::min(query.find('&', at), query.size());
  std::vector<std::string> values;
  std::string rest = query.substr(at + key.size() + 1, end - at - key.size() - 1);
  for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1)) {
    values.push_back(rest.substr(0, comma));
  }
  values.push_back(rest);
  return values;
}

// A forecast of two days of the columns of Request(), at the places given.
ForecastOptions Options(std::vector<ForecastPlace> places) {
  ForecastOptions options;
  options.today = kToday;
  options.days = 2;
  options.columns = Request().columns;
  options.firstPause = 0ms;
  options.places = std::move(places);
  return options;
}

// Many places are asked 50 to a request, the answer's list split by place
// and each place's hours written as when it was asked alone.
TEST(ForecastFetching, asks_fifty_places_a_request_and_splits_the_list) {
  ForecastOptions options = Options({});
  for (int place = 1; place <= 120; ++place) {
    std::string name = "p";
    name += std::to_string(place);
    options.places.push_back({place, name, 51.0 + place * 0.01, 5.18});
  }
  std::vector<std::size_t> asked;
  const Get get = [&](const std::string& query) {
    const std::vector<std::string> latitudes = Listed(query, "latitude");
    asked.push_back(latitudes.size());
    json list = json::array();
    for (const std::string& latitude : latitudes) {
      json one = Answer(Request());
      one["latitude"] = std::stod(latitude);
      list.push_back(one);
    }
    return HttpAnswer{200, latitudes.size() == 1 ? list[0].dump() : list.dump()};
  };
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  FetchForecast(options, get, out);
  std::fclose(out);
  const std::string record(text, size);
  std::free(text);
  EXPECT_EQ(asked, (std::vector<std::size_t>{50, 50, 20}));
  for (const int place : {1, 50, 51, 120}) {
    char line[32];
    std::snprintf(line, sizeof line, "\n%d,20261215,", place);
    EXPECT_NE(record.find(line), std::string::npos) << place;
  }
  // One place is asked as before: no list.
  options.places.resize(1);
  asked.clear();
  out = open_memstream(&text, &size);
  FetchForecast(options, get, out);
  std::fclose(out);
  std::free(text);
  EXPECT_EQ(asked, std::vector<std::size_t>{1});
}

// A list that is not one answer per place, a refusal and an answer for
// another place are errors that say what came, and of which place.
TEST(ForecastFetching, a_list_that_does_not_fit_the_places_is_an_error) {
  const ForecastOptions options =
      Options({{1, "Eerste", 52.1, 5.18}, {2, "Tweede", 52.2, 5.18}, {3, "Derde", 52.3, 5.18}});
  const struct {
    std::function<json(json)> list;  // the list of three answers, changed
    long status;
    const char* said;
  } cases[] = {
      {[](json list) { list.erase(2); return list; }, 200,
       "verwachting voor Eerste (52.100, 5.180), 2026-12-15 t/m 2026-12-16 en 2 andere plaatsen: het "
       "antwoord van Open-Meteo is niet wat gevraagd is: 2 antwoorden op 3 plaatsen"},
      {[](json list) { return json::array({list[0]}); }, 200, "is niet wat gevraagd is: 1 antwoord op 3 plaatsen"},
      {[](json) { return json{{"error", true}, {"reason", "Latitude must be in range"}}; }, 400,
       "Open-Meteo zegt: \"Latitude must be in range\""},
      {[](json list) { list[1]["latitude"] = 40.0; return list; }, 200,
       "verwachting voor Tweede (52.200, 5.180), 2026-12-15 t/m 2026-12-16: Open-Meteo gaf een "
       "antwoord voor een andere plaats (40.000, 5.170, 1356,6 km van de gevraagde plek; het "
       "rooster van het model laat 3,8 km toe)"},
  };
  for (const auto& c : cases) {
    const Get get = [&](const std::string& query) {
      json list = json::array();
      for (const std::string& latitude : Listed(query, "latitude")) {
        json one = Answer(Request());
        one["latitude"] = std::stod(latitude);
        list.push_back(one);
      }
      return HttpAnswer{c.status, c.list(list).dump()};
    };
    std::FILE* out = std::tmpfile();
    try {
      FetchForecast(options, get, out);
      ADD_FAILURE() << c.said;
    } catch (const FetchError& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
    }
    std::fclose(out);
  }
}

// The stations of KNMI's list a spoiled list is tried on: two neighbours
// 8.6 km apart on Texel's side, and two 33 km apart on the coast.
const ForecastPlace kTexelhors{229, "Texelhors", 52.996, 4.720};
const ForecastPlace kDeKooy{235, "De Kooy", 52.928, 4.781};
const ForecastPlace kIJmond{209, "IJmond", 52.465, 4.518};
const ForecastPlace kValkenburg{210, "Valkenburg Zh", 52.171, 4.430};

// A list of answers, one per place asked, each for the grid point the
// service would take (a little off the place), then spoiled by `spoil`.
Get SpoiledList(const std::function<void(json&)>& spoil, std::vector<std::size_t>* asked = nullptr) {
  return [spoil, asked](const std::string& query) {
    const std::vector<std::string> latitudes = Listed(query, "latitude");
    const std::vector<std::string> longitudes = Listed(query, "longitude");
    if (asked != nullptr) asked->push_back(latitudes.size());
    json list = json::array();
    for (std::size_t i = 0; i < latitudes.size(); ++i) {
      json one = Answer(Request());
      one["latitude"] = std::stod(latitudes[i]) - 0.008;
      one["longitude"] = std::stod(longitudes[i]) + 0.011;
      list.push_back(one);
    }
    spoil(list);
    return HttpAnswer{200, latitudes.size() == 1 ? list[0].dump() : list.dump()};
  };
}

// A list whose answers are not each their own place's fails whole: nothing
// of it is written or kept, and a later run asks again.
TEST(ForecastFetching, a_spoiled_list_fails_whole_and_keeps_nothing) {
  const struct {
    const char* name;
    std::vector<ForecastPlace> places;
    std::function<void(json&)> spoil;
    const char* said;
  } cases[] = {
      {"neighbours swapped", {kTexelhors, kDeKooy, kIJmond},
       [](json& list) { std::swap(list[0], list[1]); },
       "verwachting voor Texelhors (52.996, 4.720), 2026-12-15 t/m 2026-12-16: Open-Meteo gaf een "
       "antwoord voor een andere plaats (52.920, 4.792, 8,5 km van de gevraagde plek"},
      {"the first two swapped", {kIJmond, kValkenburg, kTexelhors},
       [](json& list) { std::swap(list[0], list[1]); }, "verwachting voor IJmond"},
      {"the last one wrong", {kIJmond, kValkenburg, kDeKooy},
       [](json& list) { list[2] = list[0]; }, "verwachting voor De Kooy"},
      {"no coordinates, reversed", {kTexelhors, kDeKooy, kIJmond, kValkenburg},
       [](json& list) {
         std::reverse(list.begin(), list.end());
         for (json& one : list) {
           one.erase("latitude");
           one.erase("longitude");
         }
       },
       "Open-Meteo gaf een antwoord zonder de plaats waarvoor het geldt (latitude en longitude)"},
  };
  for (const auto& c : cases) {
    const std::string cache = testing::TempDir() + "/spoiled-" + std::to_string(&c - cases);
    std::filesystem::remove_all(cache);
    std::filesystem::create_directories(cache);
    ForecastOptions options = Options(c.places);
    options.cache = {cache + "/dagwaarde", cache};
    options.now = sys_days{kToday} + 7h;
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    try {
      FetchForecast(options, SpoiledList(c.spoil), out);
      ADD_FAILURE() << c.name;
    } catch (const FetchError& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << c.name << ": " << error.what();
    }
    std::fclose(out);
    EXPECT_EQ(std::string(text, size), "") << c.name;
    std::free(text);
    // Not one answer of the list was kept: each place alone is asked again.
    for (const ForecastPlace& place : c.places) {
      std::vector<std::size_t> asked;
      options.places = {place};
      std::FILE* again = std::tmpfile();
      FetchForecast(options, SpoiledList([](json&) {}, &asked), again);
      std::fclose(again);
      EXPECT_EQ(asked, std::vector<std::size_t>{1}) << c.name << ", " << place.name;
    }
  }
}

// Two close places whose answers come swapped in a list, within the reach
// of the grid (IJmond and IJmuiden, 2.5 km apart): each asked again alone,
// and only their own answers written and kept.
TEST(ForecastFetching, answers_that_look_swapped_are_asked_again_alone) {
  const ForecastPlace ijmuiden{225, "IJmuiden", 52.463, 4.555};
  const std::string cache = testing::TempDir() + "/swapped";
  ForecastOptions options = Options({kIJmond, ijmuiden, kValkenburg});
  options.cache = {cache + "/dagwaarde", cache};
  options.now = sys_days{kToday} + 7h;
  // Each place its own wind in its first hour, so that a swap shows; a
  // list answered with its first two swapped.
  std::vector<std::size_t> asked;
  const auto service = [&asked](bool swapping) -> Get {
    return [&asked, swapping](const std::string& query) {
      const std::vector<std::string> latitudes = Listed(query, "latitude");
      const std::vector<std::string> longitudes = Listed(query, "longitude");
      asked.push_back(latitudes.size());
      json list = json::array();
      for (std::size_t i = 0; i < latitudes.size(); ++i) {
        json one = Answer(Request());
        one["latitude"] = std::stod(latitudes[i]) - 0.008;
        one["longitude"] = std::stod(longitudes[i]) + 0.011;
        one["hourly"]["wind_speed_10m_knmi_seamless"][0] = std::round((std::stod(longitudes[i]) - 4) * 40);
        list.push_back(one);
      }
      if (swapping && list.size() > 1) std::swap(list[0], list[1]);
      return HttpAnswer{200, latitudes.size() == 1 ? list[0].dump() : list.dump()};
    };
  };
  const auto run = [&](bool swapping) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    FetchForecast(options, service(swapping), out);
    std::fclose(out);
    std::string written(text, size);
    std::free(text);
    return written;
  };
  std::filesystem::remove_all(cache);
  std::filesystem::create_directories(cache);
  const std::string right = run(false);
  std::filesystem::remove_all(cache);
  std::filesystem::create_directories(cache);
  asked.clear();
  EXPECT_EQ(run(true), right);
  EXPECT_EQ(asked, (std::vector<std::size_t>{3, 1, 1}));
  // Each asked again is counted against the limits, as the list was.
  std::ifstream ledger(cache + "/dagwaarde/verzoeken-open-meteo");
  std::size_t counted = 0;
  for (std::string line; std::getline(ledger, line);) ++counted;
  EXPECT_EQ(counted, 3U + 1 + 1);
  // What was kept is each place's own: the next run asks nothing.
  asked.clear();
  EXPECT_EQ(run(true), right);
  EXPECT_TRUE(asked.empty());
}

// The grid point an answer may have: the nearest of the model's grid or one
// of its neighbours, 1.5 spacings along either axis; east-west counted in
// km at the place's latitude.
TEST(ModelGrid, an_answer_is_the_places_within_one_and_a_half_grid_spacings) {
  const double km = 1 / 111.19;  // a km in degrees of latitude
  const double eastKm = km / std::cos(52.0 * 3.14159265358979 / 180);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    GridPoint grid;
    double spacingKm;
    bool own;
  } cases[] = {
      {{52.0, 5.0}, 2.5, true},
      {{52.0 + 3.7 * km, 5.0}, 2.5, true},
      {{52.0 - 3.9 * km, 5.0}, 2.5, false},
      {{52.0, 5.0 + 3.7 * eastKm}, 2.5, true},
      {{52.0, 5.0 - 3.9 * eastKm}, 2.5, false},
      {{52.0 + 29 * km, 5.0 + 29 * eastKm}, 20.0, true},
      {{52.0 + 31 * km, 5.0}, 20.0, false},
      {{std::nullopt, 5.0}, 2.5, false},
      {{52.0, std::nullopt}, 20.0, false},
      {{nan, 5.0}, 2.5, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OtherPlace(c.grid, 52.0, 5.0, c.spacingKm).empty(), c.own)
        << c.grid.latitude.value_or(-1) << ", " << c.grid.longitude.value_or(-1) << " in " << c.spacingKm;
  }
  EXPECT_EQ(GridSpacingKm(ForecastQuery(Request())), 2.5);
  EXPECT_EQ(GridSpacingKm("latitude=1&longitude=2&hourly=x&models=ukmo_global_ensemble_20km&x=1"), 20.0);
  EXPECT_EQ(GridSpacingKm("latitude=1&longitude=2&hourly=x"), 28.0);
}

// Two answers of a list in each other's place are found wherever their
// grid points differ, whatever the grid's spacing: De Kooy and Texelhors on
// the ensemble's 20 km grid, IJmond and IJmuiden 2.5 km apart. Two answers
// each a cell towards the other place look the same, unless both places
// were asked alone.
TEST(ModelGrid, two_answers_in_each_others_place_are_found) {
  const double km = 1 / 111.19;
  const AnsweredPlace deKooy{52.928, 4.781, {52.928, 4.781}};
  const AnsweredPlace texelhors{52.996, 4.720, {52.996, 4.720}};
  const AnsweredPlace ijmond{52.465, 4.518, {52.465 - 1.1 * km, 4.518 + 0.02}};
  const AnsweredPlace ijmuiden{52.463, 4.555, {52.463 - 1.1 * km, 4.555 + 0.02}};
  const auto swapped = [](AnsweredPlace one, AnsweredPlace other) {
    std::swap(one.answer, other.answer);
    return std::vector<AnsweredPlace>{one, other};
  };
  const auto moved = [&](AnsweredPlace place, double northKm) {
    *place.answer.latitude += northKm * km;
    return place;
  };
  const struct {
    const char* what;
    std::vector<AnsweredPlace> list;
    std::optional<std::pair<std::size_t, std::size_t>> found;
  } cases[] = {
      {"each its own", {deKooy, texelhors, ijmond, ijmuiden}, std::nullopt},
      {"De Kooy and Texelhors swapped", swapped(deKooy, texelhors), std::pair<std::size_t, std::size_t>{0, 1}},
      {"IJmond and IJmuiden swapped", swapped(ijmond, ijmuiden), std::pair<std::size_t, std::size_t>{0, 1}},
      {"the last two of three", {deKooy, ijmuiden, ijmond}, std::nullopt},
      {"one grid point for both, swapped or not",
       {ijmond, {52.463, 4.555, ijmond.answer}}, std::nullopt},
      {"a cell off towards the other place: cannot be told from a swap",
       {moved(deKooy, 18), moved(texelhors, -18)}, std::pair<std::size_t, std::size_t>{0, 1}},
      {"the same, both asked alone: their own",
       {{52.928, 4.781, moved(deKooy, 18).answer, true}, {52.996, 4.720, moved(texelhors, -18).answer, true}},
       std::nullopt},
      {"an answer without its point", {deKooy, {52.996, 4.720, {std::nullopt, 4.720}}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SwappedAnswers(c.list), c.found) << c.what;
  std::vector<AnsweredPlace> three{deKooy, ijmond, ijmuiden};
  std::swap(three[1].answer, three[2].answer);
  EXPECT_EQ(SwappedAnswers(three), (std::pair<std::size_t, std::size_t>{1, 2}));
}

// A request is said with its place's degrees, unless its name is them.
TEST(ForecastFetching, a_request_says_where_its_place_lies_once) {
  ForecastRequest request;
  request.latitude = 52.37;
  request.longitude = 4.9;
  request.first = kToday;
  request.days = 2;
  const struct {
    const char* place;
    const char* said;
  } cases[] = {
      {"De Bilt", "verwachting voor De Bilt (52.370, 4.900), 2026-12-15 t/m 2026-12-16"},
      {"2042 (Zandvoort)", "verwachting voor 2042 (Zandvoort) (52.370, 4.900), 2026-12-15 t/m 2026-12-16"},
      {"plaats 52.37,4.90", "verwachting voor plaats 52.37,4.90, 2026-12-15 t/m 2026-12-16"},
      {"rasterplek 50.8171,5.6896", "verwachting voor rasterplek 50.8171,5.6896, 2026-12-15 t/m 2026-12-16"},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestDescribed("verwachting", c.place, request), c.said);
  request.days = 1;
  EXPECT_EQ(RequestDescribed("ensemble", "De Bilt", request), "ensemble voor De Bilt (52.370, 4.900), 2026-12-15");
}

// How Open-Meteo weighs a request for one place: more than 10 variables
// (each model's its own) or more than 14 days count as more.
TEST(CallWeight, follows_the_services_count) {
  const struct {
    std::vector<Column> columns;
    int days;
    double weight;
  } cases[] = {
      {{records::N, records::FH, records::RH, records::M, records::SQ}, 7, 1.0},  // 5 x 2 models
      {{records::N, records::FH, records::RH, records::M, records::SQ}, 14, 1.0},
      {{records::N, records::FH, records::RH, records::M, records::SQ}, 16, 16 / 14.0},
      {{records::FH}, 28, 2.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(CallWeight(ForecastQuery(Request(c.columns, c.days)), c.days), c.weight) << c.days;
  }
  EXPECT_DOUBLE_EQ(CallWeight("latitude=1&longitude=2&hourly=a,b,c,d,e,f,g,h,i,j,k,l,m,n,o&models=x", 3),
                   1.5);
  // An ensemble's variables count once per member: 5 variables of the UK
  // Met Office's 18 members are 90 variables, 9 calls, and 16 days 16/14 of that.
  const std::string ensemble = "latitude=1&longitude=2&hourly=a,b,c,d,e&models=ukmo_global_ensemble_20km";
  EXPECT_DOUBLE_EQ(CallWeight(ensemble, 7), 9.0);
  EXPECT_DOUBLE_EQ(CallWeight(ensemble, 16), 9.0 * 16 / 14);
  EXPECT_DOUBLE_EQ(CallWeight("latitude=1&longitude=2&hourly=a&models=ukmo_global_ensemble_20km", 1), 1.8);
  EXPECT_DOUBLE_EQ(CallWeight("latitude=1&longitude=2&hourly=a,b,c", 1), 1.0);
}

// A number too large for a double, in one place's answer of several,
// reaches that place's reader as the service wrote it.
TEST(SplitAnswers, keeps_each_places_answer_as_written) {
  const auto answers = SplitAnswers(R"([{"a":1e999,"b":[1,2]},{"a":-1e999}])", 2);
  ASSERT_EQ(answers.size(), 2U);
  EXPECT_EQ(answers[0], R"({"a":1e999,"b":[1,2]})");
  EXPECT_EQ(answers[1], R"({"a":-1e999})");
  EXPECT_EQ(SplitAnswers("not json", 1), std::vector<std::string>{"not json"});
  EXPECT_EQ(PlacesQuery({"latitude=52.1000&longitude=5.1800&hourly=x", "latitude=53.0000&longitude=6.0000&hourly=x"}),
            "latitude=52.1000,53.0000&longitude=5.1800,6.0000&hourly=x");
  EXPECT_THROW((void)SplitAnswers("[{}]", 2), FetchError);
  // A list cut short is no whole JSON, not "no list".
  try {
    (void)SplitAnswers(R"([{"a":1},{"a")", 2);
    ADD_FAILURE() << "a list cut short was split";
  } catch (const FetchError& error) {
    EXPECT_NE(std::string(error.what()).find("geen (hele) JSON"), std::string::npos) << error.what();
  }
  EXPECT_THROW((void)SplitAnswers(R"({"error":true,"reason":"nee"})", 2), ServiceRefusal);
}

}  // namespace
}  // namespace fetch
