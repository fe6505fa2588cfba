#include "ensemble_answer.h"

#include <map>

#include "answer_frame.h"

namespace fetch {
namespace {

// The member a key names of `variable`: 0 for the plain name, m for
// "_memberMM"; none for another key.
std::optional<int> MemberOf(std::string_view key, std::string_view variable) {
  if (!key.starts_with(variable)) return std::nullopt;
  key.remove_prefix(variable.size());
  if (key.empty()) return 0;
  constexpr std::string_view kMember = "_member";
  if (!key.starts_with(kMember) || key.size() != kMember.size() + 2) return std::nullopt;
  const char tens = key[kMember.size()];
  const char ones = key[kMember.size() + 1];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return std::nullopt;
  const int member = (tens - '0') * 10 + (ones - '0');
  return member == 0 ? std::nullopt : std::optional<int>(member);
}

}  // namespace

std::string EnsembleQuery(const ForecastRequest& request) {
  return HourlyQuery(request, kEnsembleModel);
}

EnsembleHours ReadEnsemble(std::string_view body, const ForecastRequest& request) {
  const AnswerFrame frame = ReadAnswerFrame(body, request);
  const std::span<const ForecastVariable> variables = ForecastVariables();
  // Per member, per variable asked: its key.
  std::map<int, std::map<std::size_t, std::string>> keys;
  for (const auto& [key, values] : frame.Hourly().items()) {
    if (key == "time") continue;
    bool known = false;
    for (std::size_t v = 0; v < variables.size() && !known; ++v) {
      if (!Needed(variables[v], request.columns)) continue;
      if (const auto member = MemberOf(key, variables[v].name)) {
        keys[*member][v] = key;
        known = true;
      }
    }
    if (!known) Wrong("onbekende variabele " + key);
  }
  if (keys.empty()) Wrong("geen enkel lid van het ensemble");

  EnsembleHours result;
  result.latitude = frame.latitude;
  result.longitude = frame.longitude;
  for (const auto& [member, variableKeys] : keys) {
    ForecastHours hours;
    hours.hours.assign(frame.count, {});
    hours.fromDefaultModel.resize(variables.size());
    for (const auto& [v, key] : variableKeys) {
      const nlohmann::json* values = frame.Values(key, variables[v]);
      for (std::size_t i = 0; i < frame.count; ++i) {
        frame.Take(*values, i, variables[v], key, request.columns, hours);
      }
    }
    result.members.emplace_back(member, std::move(hours));
  }
  return result;
}

}  // namespace fetch
