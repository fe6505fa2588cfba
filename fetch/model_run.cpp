#include "model_run.h"

#include <nlohmann/json.hpp>

#include "clock.h"
#include "http_client.h"

namespace fetch {

std::string ModelRunUrl(const std::string& ensembleUrl, std::string_view model) {
  const std::size_t scheme = ensembleUrl.find("://");
  const std::size_t path =
      ensembleUrl.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return ensembleUrl.substr(0, path) + "/data/" + std::string(model) + "/static/meta.json";
}

ModelRun ReadModelRun(std::string_view body, std::chrono::system_clock::time_point now) {
  const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (!answer.is_object()) throw FetchError("de metadata van het model zijn geen JSON-object", false);
  const auto field = answer.find("last_run_initialisation_time");
  if (field == answer.end() || !field->is_number_integer()) {
    throw FetchError("de metadata van het model noemen geen last_run_initialisation_time", false);
  }
  const std::chrono::sys_seconds run{std::chrono::seconds{field->get<std::int64_t>()}};
  constexpr std::chrono::sys_seconds kEarliest{std::chrono::sys_days{std::chrono::year{2000} /
                                                                     std::chrono::January / 1}};
  // A minute's leeway for a clock that runs a little behind.
  if (run < kEarliest || run > now + std::chrono::minutes{1}) {
    throw FetchError("de metadata van het model noemen een onmogelijke run (" +
                         std::to_string(field->get<std::int64_t>()) + ")",
                     false);
  }
  return std::chrono::floor<std::chrono::minutes>(run);
}

std::string ModelRunKey(ModelRun run) {
  std::string key = care::TimeText(run, 'T');
  std::erase_if(key, [](char c) { return c == '-' || c == ':'; });
  return key;
}

}  // namespace fetch
