// What Open-Meteo's answers share, whichever API gave them: the JSON read
// (numbers too large for a double kept as the service wrote them), the
// service's own refusal quoted, times in GMT that run hour by hour over
// the hours asked, arrays as long as the times in the unit asked, and each
// value converted into KNMI's columns. The forecast's and the ensemble's
// readers add which keys an answer must have. For the readers only.
#pragma once

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "forecast_answer.h"

namespace fetch {

struct AnswerFrame {
  nlohmann::json answer;
  std::map<bool, std::string> overflowTexts;  // by sign
  std::size_t skipped = 0;                    // times before the first hour asked
  std::size_t count = 0;                      // the hours asked
  std::size_t timeCount = 0;                  // the times in the answer
  std::optional<double> latitude;
  std::optional<double> longitude;

  [[nodiscard]] const nlohmann::json& Hourly() const;
  // The array of `key`, checked against the times and `variable`'s unit;
  // nullptr when the answer has no such key.
  [[nodiscard]] const nlohmann::json* Values(const std::string& key,
                                             const ForecastVariable& variable) const;
  // Puts the value of hour `i` of `values` (the array of `key`) into
  // `into`'s columns among `columns`; false when it is null.
  bool Take(const nlohmann::json& values, std::size_t i, const ForecastVariable& variable,
            const std::string& key, std::span<const records::Column> columns,
            ForecastHours& into) const;
};

// Reads what every answer must be. Throws FetchError, or ServiceRefusal
// for the service's own error answer.
[[nodiscard]] AnswerFrame ReadAnswerFrame(std::string_view body, const ForecastRequest& request);

// Whether a variable feeds one of the columns.
[[nodiscard]] bool Needed(const ForecastVariable& variable,
                          std::span<const records::Column> columns);

// The query of the variables the columns need, for `models`, in m/s, GMT,
// over the hours of the days asked.
[[nodiscard]] std::string HourlyQuery(const ForecastRequest& request, std::string_view models);

// "2026-12-15T01:00", as the answer writes its times.
[[nodiscard]] std::string TimeText(std::chrono::sys_time<std::chrono::hours> time);

// An answer that is not what was asked.
[[noreturn]] void Wrong(const std::string& what);

}  // namespace fetch
