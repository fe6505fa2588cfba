#include "forecast_answer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "answer_frame.h"
#include "clock.h"
#include "http_client.h"
#include "model_grid.h"

namespace fetch {
namespace {

using records::Column;
using std::chrono::days;
using std::chrono::hours;
using std::chrono::sys_days;

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// The strongest wind measured (Barrow Island, 1996: 113 m/s in a gust) and
// more rain than ever fell in an hour (305 mm) bound what a model can give.
const std::vector<ForecastVariable> kVariables{
    {"cloud_cover", "%", {records::N}, 0, 100, "bewolking"},
    {"wind_speed_10m", "m/s", {records::FH}, 0, 113, "wind"},
    {"precipitation", "mm", {records::DR, records::RH}, 0, 400, "neerslag"},
    {"visibility", "m", {records::M}, 0, kUnbounded, "zicht"},
    {"sunshine_duration", "s", {records::SQ}, 0, 3600, "zonneschijn"},
};

const ForecastVariable& VariableOf(Column column) {
  return *std::find_if(kVariables.begin(), kVariables.end(), [column](const ForecastVariable& v) {
    return std::find(v.columns.begin(), v.columns.end(), column) != v.columns.end();
  });
}

bool Possible(const ForecastVariable& variable, double value) {
  return std::isfinite(value) && value >= variable.low && value <= variable.high;
}

// "2026-12-15T01:00" as a time, on the hour; nullopt for anything else.
std::optional<std::chrono::sys_time<hours>> ParseTime(const nlohmann::json& text) {
  if (!text.is_string()) return std::nullopt;
  const auto time = care::ParseTimeText(text.get_ref<const std::string&>(), 'T', false);
  if (!time || *time != std::chrono::floor<hours>(*time)) return std::nullopt;
  return std::chrono::floor<hours>(*time);
}

constexpr std::string_view kModels[] = {"knmi_seamless", "best_match"};

// "cloud_cover_knmi_seamless": a variable of one model, as the answer names it.
std::string Key(std::string_view variable, std::string_view model) {
  std::string key(variable);
  key.append("_").append(model);
  return key;
}

// Halves up; the small margin keeps decimal halves (1.15 x 10) from falling
// below .5 in binary.
std::int32_t Round(double value) { return static_cast<std::int32_t>(std::floor(value + 0.5 + 1e-9)); }

}  // namespace

bool Needed(const ForecastVariable& variable, std::span<const Column> columns) {
  return std::any_of(variable.columns.begin(), variable.columns.end(), [&](Column column) {
    return std::find(columns.begin(), columns.end(), column) != columns.end();
  });
}


// "2026-12-15T01:00", as the answer writes its times.
std::string TimeText(std::chrono::sys_time<hours> time) {
  const sys_days day = std::chrono::floor<days>(time);
  char text[8];
  std::snprintf(text, sizeof text, "T%02d:00", static_cast<int>((time - day).count()));
  return records::ShownDate(day) + text;
}

[[noreturn]] void Wrong(const std::string& what) {
  throw FetchError("het antwoord van Open-Meteo is niet wat gevraagd is: " + what, false);
}

std::span<const ForecastVariable> ForecastVariables() { return kVariables; }

std::string HourlyQuery(const ForecastRequest& request, std::string_view models) {
  std::string variables;
  for (const ForecastVariable& variable : kVariables) {
    if (!Needed(variable, request.columns)) continue;
    if (!variables.empty()) variables += ',';
    variables += variable.name;
  }
  char place[64];
  std::snprintf(place, sizeof place, "latitude=%.4f&longitude=%.4f", request.latitude,
                request.longitude);
  const auto start = std::chrono::sys_time<hours>{request.first} + hours{1};
  const auto end = std::chrono::sys_time<hours>{request.first + days{request.days}};
  return std::string(place) + "&hourly=" + variables + "&models=" + std::string(models) +
         "&wind_speed_unit=ms&timezone=GMT&start_hour=" + TimeText(start) +
         "&end_hour=" + TimeText(end);
}

std::string ForecastQuery(const ForecastRequest& request) {
  return HourlyQuery(request, "knmi_seamless,best_match");
}

std::optional<std::int32_t> ConvertedValue(Column column, double value) {
  if (!Possible(VariableOf(column), value)) return std::nullopt;
  switch (column) {
    case records::N:
      if (value == 0) return 0;
      if (value == 100) return 8;
      return std::clamp(Round(value / 12.5), 1, 7);
    case records::FH:
      return Round(value * 10);
    case records::RH:
      if (value == 0) return 0;
      if (value < 0.05) return -1;
      return Round(value * 10);
    case records::DR:
      return value >= 0.1 - 1e-9 ? 10 : 0;
    case records::M:
      return value < 1000 ? 1 : 0;
    case records::SQ:
      if (value == 0) return 0;
      if (value < 180) return -1;
      return Round(value / 360);
  }
  return 0;
}

namespace {

// A number too large for a double (1e999) makes the parser give up on the
// whole answer. Such a number is one value the variable cannot have: each
// is put back as kOverflow with its sign, at most kMostOverflows of them,
// and its own text kept for messages.
constexpr double kOverflow = 1e300;
constexpr int kMostOverflows = 64;

struct OverflowFinder : nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
  using json_sax_dom_parser::json_sax_dom_parser;
  std::optional<std::size_t> at;  // where the number that overflowed ends
  std::string token;
  bool parse_error(std::size_t position, const std::string& last, const nlohmann::detail::exception& error) {
    if (error.id == 406) {
      at = position;
      token = last;
    }
    return false;
  }
};

nlohmann::json ParseWithOverflows(std::string_view body, std::map<bool, std::string>& overflowTexts) {
  std::string text(body);
  for (int round = 0; round <= kMostOverflows; ++round) {
    nlohmann::json answer;
    OverflowFinder finder(answer, false);
    if (nlohmann::json::sax_parse(text, &finder, nlohmann::json::input_format_t::json, false)) {
      return answer;
    }
    if (!finder.at || finder.token.empty() || *finder.at < finder.token.size() ||
        *finder.at > text.size() || round == kMostOverflows) {
      break;
    }
    const std::size_t start = *finder.at - finder.token.size();
    if (text.compare(start, finder.token.size(), finder.token) != 0) break;
    const bool negative = finder.token.front() == '-';
    overflowTexts.try_emplace(negative, finder.token);
    text.replace(start, finder.token.size(), negative ? "-1e300" : "1e300");
  }
  return nlohmann::json(nlohmann::json::value_t::discarded);
}

}  // namespace

std::string PlacesQuery(const std::vector<std::string>& queries) {
  if (queries.size() == 1) return queries.front();
  std::string latitudes;
  std::string longitudes;
  for (const std::string& query : queries) {
    // "latitude=52.1000&longitude=5.1800&..."
    const std::size_t longitude = query.find("&longitude=");
    const std::size_t rest = query.find('&', longitude + 1);
    if (!latitudes.empty()) {
      latitudes += ',';
      longitudes += ',';
    }
    latitudes.append(query, 9, longitude - 9);
    longitudes.append(query, longitude + 11, rest - longitude - 11);
  }
  std::string joined = "latitude=";
  joined.append(latitudes).append("&longitude=").append(longitudes).append("&");
  return joined.append(SharedPart(queries.front()));
}

std::string SharedPart(const std::string& query) {
  const std::size_t longitude = query.find("&longitude=");
  const std::size_t rest = longitude == std::string::npos ? longitude : query.find('&', longitude + 1);
  return rest == std::string::npos ? std::string() : query.substr(rest + 1);
}

std::vector<std::string> SplitAnswers(std::string_view body, std::size_t places) {
  if (places == 1) return {std::string(body)};
  std::map<bool, std::string> overflows;
  const nlohmann::json answer = ParseWithOverflows(body, overflows);
  if (answer.is_object()) {
    if (const auto error = answer.find("error"); error != answer.end() && *error == true) {
      const auto reason = answer.find("reason");
      throw ServiceRefusal(reason != answer.end() && reason->is_string() ? reason->get<std::string>()
                                                                         : std::string("(geen reden)"));
    }
  }
  if (!answer.is_array() || answer.size() != places) {
    Wrong(answer.is_discarded() ? "geen (hele) JSON"
          : answer.is_array()   ? std::to_string(answer.size()) +
                                    (answer.size() == 1 ? " antwoord op " : " antwoorden op ") +
                                    std::to_string(places) + " plaatsen"
                                : "geen lijst van antwoorden op " + std::to_string(places) + " plaatsen");
  }
  std::vector<std::string> answers;
  for (const nlohmann::json& one : answer) {
    std::string text = one.dump();
    // A number too large for a double comes back as it was written.
    for (const auto& [negative, written] : overflows) {
      const std::string stand = negative ? "-1e+300" : "1e+300";
      for (std::size_t at = text.find(stand); at != std::string::npos; at = text.find(stand, at)) {
        text.replace(at, stand.size(), written);
        at += written.size();
      }
    }
    answers.push_back(std::move(text));
  }
  return answers;
}

double CallWeight(const std::string& query, int days) {
  // The comma-separated values of a parameter.
  const auto listed = [&](std::string_view key) {
    std::vector<std::string_view> values;
    const std::size_t at = query.find(key);
    if (at == std::string::npos) return values;
    std::string_view rest = std::string_view(query).substr(at + key.size());
    rest = rest.substr(0, rest.find('&'));
    for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos; rest.remove_prefix(comma + 1)) {
      values.push_back(rest.substr(0, comma));
    }
    values.push_back(rest);
    return values;
  };
  // Each model's variables count, an ensemble's once per member.
  const auto hourly = listed("hourly=");
  auto models = listed("models=");
  if (models.empty()) models.emplace_back();  // the service's default model
  double variables = 0;
  for (const std::string_view model : models) {
    variables += static_cast<double>(std::max<std::size_t>(hourly.size(), 1)) * MembersOf(model);
  }
  return std::max(1.0, variables / 10) * std::max(1.0, days / 14.0);
}

AnswerFrame ReadAnswerFrame(std::string_view body, const ForecastRequest& request) {
  AnswerFrame frame;
  frame.answer = ParseWithOverflows(body, frame.overflowTexts);
  const nlohmann::json& answer = frame.answer;
  if (answer.is_discarded() || !answer.is_object()) {
    const auto first = body.find_first_not_of(" \t\r\n");
    Wrong(first != std::string_view::npos && body[first] == '<' ? "een webpagina in plaats van JSON"
          : body.empty()                                       ? "een leeg antwoord"
                                                               : "geen (hele) JSON");
  }
  if (const auto error = answer.find("error"); error != answer.end() && *error == true) {
    const auto reason = answer.find("reason");
    throw ServiceRefusal(reason != answer.end() && reason->is_string() ? reason->get<std::string>()
                                                                       : std::string("(geen reden)"));
  }
  const auto offset = answer.find("utc_offset_seconds");
  if (offset == answer.end() || !offset->is_number() || *offset != 0) Wrong("tijden niet in GMT");
  const auto hourly = answer.find("hourly");
  const auto units = answer.find("hourly_units");
  if (hourly == answer.end() || !hourly->is_object() || units == answer.end() || !units->is_object()) {
    Wrong("geen uurwaarden (hourly en hourly_units)");
  }
  const auto times = hourly->find("time");
  if (times == hourly->end() || !times->is_array()) Wrong("geen tijden");
  // The times must run hour by hour and hold every hour asked; an answer
  // may hold more (a service that ignores start_hour and end_hour).
  frame.count = static_cast<std::size_t>(request.days) * 24;
  const auto start = std::chrono::sys_time<hours>{request.first} + hours{1};
  std::optional<std::chrono::sys_time<hours>> previous;
  std::optional<std::size_t> first;
  for (std::size_t i = 0; i < times->size(); ++i) {
    const auto time = ParseTime((*times)[i]);
    if (!time) Wrong("tijd " + std::to_string(i + 1) + " is " + (*times)[i].dump());
    if (previous && *time != *previous + hours{1}) {
      Wrong("tijd " + std::to_string(i + 1) + " (" + (*times)[i].dump() + ") volgt niet een uur na " +
            TimeText(*previous));
    }
    if (*time == start) first = i;
    previous = time;
  }
  if (!first || *first + frame.count > times->size()) {
    const auto last = start + hours{static_cast<long>(frame.count) - 1};
    Wrong("de uren " + TimeText(start) + " t/m " + TimeText(last) + " zitten er niet alle in");
  }
  frame.skipped = *first;
  frame.timeCount = times->size();
  for (const auto& [key, into] :
       {std::pair{"latitude", &frame.latitude}, std::pair{"longitude", &frame.longitude}}) {
    const auto degrees = answer.find(key);
    if (degrees != answer.end() && degrees->is_number()) *into = degrees->get<double>();
  }
  return frame;
}

const nlohmann::json& AnswerFrame::Hourly() const { return answer.at("hourly"); }

const nlohmann::json* AnswerFrame::Values(const std::string& key,
                                          const ForecastVariable& variable) const {
  const nlohmann::json& hourly = Hourly();
  const auto values = hourly.find(key);
  if (values == hourly.end()) return nullptr;
  if (!values->is_array() || values->size() != timeCount) {
    Wrong(key + " heeft niet " + std::to_string(timeCount) + " waarden, zoals de tijden");
  }
  const nlohmann::json& units = answer.at("hourly_units");
  const auto unit = units.find(key);
  if (unit == units.end() || *unit != variable.unit)
    Wrong(key + " is niet in " + std::string(variable.unit));
  return &*values;
}

bool AnswerFrame::Take(const nlohmann::json& values, std::size_t i,
                       const ForecastVariable& variable, const std::string& key,
                       std::span<const Column> columns, ForecastHours& into) const {
  const nlohmann::json& value = values[skipped + i];
  if (value.is_null()) return false;
  if (!value.is_number()) Wrong(key + " heeft een waarde die geen getal is");
  for (Column column : variable.columns) {
    if (std::find(columns.begin(), columns.end(), column) == columns.end()) continue;
    const double number = value.get<double>();
    if (const auto converted = ConvertedValue(column, number)) {
      into.hours[i][column] = *converted;
    } else {
      const auto overflow = overflowTexts.find(number < 0);
      const bool overflowed = std::fabs(number) == kOverflow && overflow != overflowTexts.end();
      into.impossible[{i, column}] = key + '=' + (overflowed ? overflow->second : value.dump()) +
                                     ' ' + std::string(variable.unit);
    }
  }
  return true;
}

ForecastHours ReadForecast(std::string_view body, const ForecastRequest& request) {
  const AnswerFrame frame = ReadAnswerFrame(body, request);
  // Every key is the time or a variable asked, of one of the two models.
  std::set<std::string> expectedKeys{"time"};
  for (const ForecastVariable& variable : kVariables) {
    if (!Needed(variable, request.columns)) continue;
    for (std::string_view model : kModels) {
      expectedKeys.insert(Key(variable.name, model));
    }
  }
  for (const auto& [key, values] : frame.Hourly().items()) {
    if (expectedKeys.count(key) == 0) Wrong("onbekende variabele " + key);
  }

  ForecastHours result;
  result.latitude = frame.latitude;
  result.longitude = frame.longitude;
  result.hours.assign(frame.count, {});
  result.fromDefaultModel.resize(kVariables.size());
  for (std::size_t v = 0; v < kVariables.size(); ++v) {
    const ForecastVariable& variable = kVariables[v];
    if (!Needed(variable, request.columns)) continue;
    std::vector<std::pair<const nlohmann::json*, std::string>> arrays;
    for (std::string_view model : kModels) {
      std::string key = Key(variable.name, model);
      const nlohmann::json* values = frame.Values(key, variable);
      if (values == nullptr) Wrong("variabele " + key + " ontbreekt");
      arrays.emplace_back(values, std::move(key));
    }
    for (std::size_t i = 0; i < frame.count; ++i) {
      for (std::size_t m = 0; m < arrays.size(); ++m) {
        if (!frame.Take(*arrays[m].first, i, variable, arrays[m].second, request.columns, result))
          continue;
        if (m > 0) {
          auto& dayList = result.fromDefaultModel[v];
          const sys_days day = request.first + days{static_cast<long>(i / 24)};
          if (dayList.empty() || dayList.back() != day) dayList.push_back(day);
        }
        break;
      }
    }
  }
  return result;
}

std::string ForecastRecordHeader(std::span<const ForecastPlace> places,
                                 std::span<const Column> columns, std::string_view source) {
  std::string text = "# BRON: " + std::string(source) + "\n";
  char line[160];
  for (const ForecastPlace& place : places) {
    std::snprintf(line, sizeof line, "# %d:  %.3f  %.3f  0.00  %s\n", place.number, place.longitude,
                  place.latitude, place.name.c_str());
    text += line;
  }
  text += "# STN,YYYYMMDD,HH";
  for (Column column : columns) text.append(",").append(records::kColumnNames[column]);
  text += '\n';
  return text;
}

std::string ForecastRecordLines(const ForecastHours& hours, const ForecastRequest& request,
                                int number, int firstDay, int dayCount) {
  std::string text;
  char line[64];
  const std::size_t begin = static_cast<std::size_t>(firstDay) * 24;
  const std::size_t end = dayCount < 0 ? hours.hours.size()
                                       : std::min(hours.hours.size(),
                                                  begin + static_cast<std::size_t>(dayCount) * 24);
  for (std::size_t i = begin; i < end; ++i) {
    const sys_days day = request.first + days{static_cast<long>(i / 24)};
    std::snprintf(line, sizeof line, "%d,%s,%d", number, records::DateText(day).c_str(),
                  static_cast<int>(i % 24) + 1);
    text += line;
    for (Column column : request.columns) {
      text += ',';
      if (const auto& value = hours.hours[i][column]) {
        text += std::to_string(*value);
      } else if (const auto found = hours.impossible.find({i, column}); found != hours.impossible.end()) {
        text += found->second;
      }
    }
    text += '\n';
  }
  return text;
}

std::string DefaultModelNote(const ForecastHours& hours) {
  std::string note;
  for (std::size_t v = 0; v < kVariables.size(); ++v) {
    const std::vector<sys_days>& dayList = hours.fromDefaultModel[v];
    if (dayList.empty()) continue;
    if (!note.empty()) note += ", ";
    note += std::string(kVariables[v].shown);
    // Runs of consecutive days as "first t/m last".
    for (std::size_t i = 0; i < dayList.size();) {
      std::size_t j = i;
      while (j + 1 < dayList.size() && dayList[j + 1] == dayList[j] + days{1}) ++j;
      note.append(i == 0 ? " " : " en ").append(records::ShownDate(dayList[i]));
      if (j > i) note.append(" t/m ").append(records::ShownDate(dayList[j]));
      i = j + 1;
    }
  }
  return note;
}

}  // namespace fetch
