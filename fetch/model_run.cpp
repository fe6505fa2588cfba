#include "model_run.h"

#include <nlohmann/json.hpp>

#include "clock.h"
#include "http_client.h"

namespace fetch {
namespace {

// A time in seconds since 1970 as a date and time, "2026-12-18 06:00 UT",
// where it has one of four digits.
std::string SecondsShown(const nlohmann::json& field) {
  constexpr std::int64_t kYearOne = -62135596800;     // 0001-01-01
  constexpr std::int64_t kYearTenThousand = 253402300800;  // 10000-01-01
  if (field.is_number_unsigned() && field.get<std::uint64_t>() >= static_cast<std::uint64_t>(kYearTenThousand)) {
    return "na het jaar 9999";
  }
  const std::int64_t seconds = field.get<std::int64_t>();
  if (seconds < kYearOne) return "vóór het jaar 1";
  if (seconds >= kYearTenThousand) return "na het jaar 9999";
  return care::TimeText(std::chrono::floor<std::chrono::minutes>(
                            std::chrono::sys_seconds{std::chrono::seconds{seconds}}),
                        ' ') +
         " UT";
}

}  // namespace

std::string ModelRunUrl(const std::string& ensembleUrl, std::string_view model) {
  const std::size_t scheme = ensembleUrl.find("://");
  const std::size_t path =
      ensembleUrl.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return ensembleUrl.substr(0, path) + "/data/" + std::string(model) + "/static/meta.json";
}

ServedRun ReadModelRun(std::string_view body, std::chrono::system_clock::time_point now) {
  const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (!answer.is_object()) throw FetchError("de metadata van het model zijn geen JSON-object", false);
  const auto field = answer.find("last_run_initialisation_time");
  if (field == answer.end() || !field->is_number_integer()) {
    throw FetchError("de metadata van het model noemen geen last_run_initialisation_time", false);
  }
  // Checked as a whole number of seconds before any arithmetic on times.
  constexpr std::int64_t kEarliest =
      std::chrono::sys_seconds{std::chrono::sys_days{std::chrono::year{2000} / std::chrono::January / 1}}
          .time_since_epoch()
          .count();
  // A minute's leeway for a clock that runs a little behind.
  const std::int64_t latest =
      std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count() + 60;
  const bool tooLarge = field->is_number_unsigned() &&
                        field->get<std::uint64_t>() > static_cast<std::uint64_t>(latest);
  const std::int64_t seconds = tooLarge ? latest + 1 : field->get<std::int64_t>();
  if (seconds < kEarliest || seconds > latest) {
    std::string shown = SecondsShown(*field);
    if (shown.ends_with(" UT")) shown += seconds < kEarliest ? ", vóór 2000" : ", later dan nu";
    throw FetchError("de metadata van het model noemen een onmogelijke modelrun (" + shown + ")", false);
  }
  ServedRun served{
      std::chrono::floor<std::chrono::minutes>(std::chrono::sys_seconds{std::chrono::seconds{seconds}}),
      std::nullopt};
  const auto available = answer.find("last_run_availability_time");
  if (available != answer.end() && available->is_number_integer() &&
      !(available->is_number_unsigned() &&
        available->get<std::uint64_t>() > static_cast<std::uint64_t>(latest))) {
    const std::int64_t since = available->get<std::int64_t>();
    // Rounded up: a minute of asking counts only when all of it came after.
    if (since >= seconds && since <= latest) {
      served.since = std::chrono::ceil<std::chrono::minutes>(
          std::chrono::sys_seconds{std::chrono::seconds{since}});
    }
  }
  return served;
}

std::string ModelRunKey(ModelRun run) {
  std::string key = care::TimeText(run, 'T');
  std::erase_if(key, [](char c) { return c == '-' || c == ':'; });
  return key;
}

}  // namespace fetch
