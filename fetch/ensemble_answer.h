// The UK Met Office's global ensemble (MOGREPS-G) as Open-Meteo's Ensemble
// API serves it: the same five variables as the forecast, for each member.
// In the answer, member 0 of a variable is its plain name (cloud_cover),
// member m is cloud_cover_memberMM; with one model there is no model
// suffix. Each member becomes the hours of a record of its own through the
// forecast's conversion (forecast_answer.h), so that a member's day is
// scored exactly as a file's would be.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forecast_answer.h"

namespace fetch {

// Open-Meteo's Ensemble API, and the model asked of it.
inline constexpr const char* kEnsembleUrl = "https://ensemble-api.open-meteo.com/v1/ensemble";
inline constexpr std::string_view kEnsembleModel = "ukmo_global_ensemble_20km";
// The most days of odds: the ensemble runs 246 hours (ten days and a bit).
inline constexpr int kMaxEnsembleDays = 10;
// The most members an answer may hold (numbered 0 to 99).
inline constexpr int kMaxMembers = 100;

// The station number a member's hours have in the record: member m of
// the place numbered n is n x kMemberCode + m.
inline constexpr int kMemberCode = 100;

struct EnsembleHours {
  std::optional<double> latitude;
  std::optional<double> longitude;
  // By member number, those the answer holds: a member lacking a variable
  // has its hours missing, as a file would.
  std::vector<std::pair<int, ForecastHours>> members;
};

// The query of the GET: latitude, longitude, the variables the columns
// need, the model, m/s, GMT and the hours of the days asked.
[[nodiscard]] std::string EnsembleQuery(const ForecastRequest& request);

// Reads and checks an answer as ReadForecast does; its keys must be the
// time and members of the variables asked, and it must hold at least one
// member. Throws FetchError; the service's own error answer is quoted.
[[nodiscard]] EnsembleHours ReadEnsemble(std::string_view body, const ForecastRequest& request);

}  // namespace fetch
