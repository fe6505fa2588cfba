#include "forecast_check.h"

#include <cstdlib>

#include "csv_writer.h"
#include "odds.h"

namespace summaries {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// sum / count with two decimals, halves away from zero: "-0.25".
std::string Mean(long long sum, int count) {
  const long long magnitude = (2 * std::llabs(sum) * 100 + count) / (2LL * count);
  const std::string digits = std::to_string(magnitude / 100) + '.' +
                             (magnitude % 100 < 10 ? "0" : "") + std::to_string(magnitude % 100);
  return (sum < 0 && magnitude > 0 ? "-" : "") + digits;
}

// A day row's grade as a small number; "?" and anything not 1 to 10 alike
// are no whole grade.
signed char GradeOf(const std::string& score) {
  if (score.empty()) return -2;
  if (score.size() == 1 && score[0] >= '1' && score[0] <= '9') return static_cast<signed char>(score[0] - '0');
  if (score == "10") return 10;
  return -1;
}

std::string GradeText(signed char grade) {
  if (grade == -2) return {};
  if (grade == -1) return "?";
  return std::to_string(grade);
}

}  // namespace

ForecastCheck::ForecastCheck(sys_days first, sys_days last, int leads)
    : first_(first), last_(last), leads_(leads) {}

std::size_t ForecastCheck::Days() const {
  return static_cast<std::size_t>((last_ - first_).count()) + 1;
}

ForecastCheck::Series& ForecastCheck::SeriesOf(const records::DayScore& row) {
  const std::pair key{row.station, static_cast<int>(row.variant)};
  if (lastSeries_ == nullptr || key != lastKey_) {
    auto [at, made] = series_.try_emplace(key);
    if (made) {
      at->second.observed.assign(Days() + static_cast<std::size_t>(leads_), kEmpty);
      at->second.forecast.assign(Days() * static_cast<std::size_t>(leads_), kEmpty);
    }
    lastKey_ = key;
    lastSeries_ = &at->second;
  }
  return *lastSeries_;
}

void ForecastCheck::AddObserved(const records::DayScore& row) {
  const auto index = (row.date - (first_ - days{leads_})).count();
  if (index < 0 || row.date > last_) return;
  SeriesOf(row).observed[static_cast<std::size_t>(index)] = GradeOf(row.score);
}

void ForecastCheck::AddForecast(const records::DayScore& row, int lead) {
  if (row.date < first_ || row.date > last_ || lead < 0 || lead >= leads_) return;
  const auto day = static_cast<std::size_t>((row.date - first_).count());
  SeriesOf(row).forecast[day * static_cast<std::size_t>(leads_) + static_cast<std::size_t>(lead)] =
      GradeOf(row.score);
}

std::vector<CheckDay> ForecastCheck::DayRows() const {
  std::vector<CheckDay> result;
  const auto leads = static_cast<std::size_t>(leads_);
  for (const auto& [key, series] : series_) {
    for (std::size_t day = 0; day < Days(); ++day) {
      for (std::size_t lead = 0; lead < leads; ++lead) {
        CheckDay row;
        row.station = key.first;
        row.variant = static_cast<scoring::TScoreVariant>(key.second);
        row.date = first_ + days{static_cast<long>(day)};
        row.lead = static_cast<int>(lead);
        row.forecast = GradeText(series.forecast[day * leads + lead]);
        row.yesterday = GradeText(series.observed[day + leads - lead - 1]);
        row.observed = GradeText(series.observed[day + leads]);
        result.push_back(std::move(row));
      }
    }
  }
  return result;
}

std::vector<CheckSummary> ForecastCheck::Summary() const {
  std::vector<CheckSummary> result;
  const auto leads = static_cast<std::size_t>(leads_);
  for (const auto& [key, series] : series_) {
    for (std::size_t lead = 0; lead < leads; ++lead) {
      for (const bool reference : {false, true}) {
        int count = 0;
        int equal = 0;
        int withinOne = 0;
        long long absolute = 0;
        long long difference = 0;
        for (std::size_t day = 0; day < Days(); ++day) {
          const signed char observed = series.observed[day + leads];
          const signed char grade = reference ? series.observed[day + leads - lead - 1]
                                              : series.forecast[day * leads + lead];
          if (observed < 1 || grade < 1) continue;
          const int d = grade - observed;
          ++count;
          equal += d == 0 ? 1 : 0;
          withinOne += std::abs(d) <= 1 ? 1 : 0;
          absolute += std::abs(d);
          difference += d;
        }
        CheckSummary row;
        row.station = key.first;
        row.variant = static_cast<scoring::TScoreVariant>(key.second);
        row.lead = static_cast<int>(lead);
        row.reference = reference;
        row.days = count;
        if (count > 0) {
          row.equal = Percentage(equal, count);
          row.withinOne = Percentage(withinOne, count);
          row.meanAbsolute = Mean(absolute, count);
          row.meanSigned = Mean(difference, count);
        }
        result.push_back(std::move(row));
      }
    }
  }
  return result;
}

std::string ForecastCheck::Csv(const CheckDay& day) {
  return std::to_string(day.station) + ',' + std::string(records::VariantCode(day.variant)) + ',' +
         records::ShownDate(day.date) + ',' + std::to_string(day.lead) + ',' + day.forecast + ',' +
         day.yesterday + ',' + day.observed + '\n';
}

std::string ForecastCheck::Csv(const CheckSummary& summary) {
  return std::to_string(summary.station) + ',' + std::string(records::VariantCode(summary.variant)) + ',' +
         std::to_string(summary.lead) + ',' + (summary.reference ? "gisteren" : "verwachting") + ',' +
         std::to_string(summary.days) + ',' + summary.equal + ',' + summary.withinOne + ',' +
         summary.meanAbsolute + ',' + summary.meanSigned + '\n';
}

}  // namespace summaries
