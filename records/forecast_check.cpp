#include "forecast_check.h"

#include <charconv>
#include <cstdlib>

#include "csv_writer.h"

namespace records {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// A whole grade 1 to 10; nullopt for "?", an empty field or anything else.
std::optional<int> Grade(const std::string& text) {
  int grade = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), grade);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || grade < 1 ||
      grade > 10) {
    return std::nullopt;
  }
  return grade;
}

// `count` of `of` as a percentage with one decimal, halves up: "62.5".
std::string Percentage(int count, int of) {
  const long long tenths = (2LL * count * 1000 + of) / (2LL * of);
  return std::to_string(tenths / 10) + '.' + std::to_string(tenths % 10);
}

// sum / count with two decimals, halves away from zero: "-0.25".
std::string Mean(long long sum, int count) {
  const long long magnitude = (2 * std::llabs(sum) * 100 + count) / (2LL * count);
  const std::string digits = std::to_string(magnitude / 100) + '.' +
                             (magnitude % 100 < 10 ? "0" : "") + std::to_string(magnitude % 100);
  return (sum < 0 && magnitude > 0 ? "-" : "") + digits;
}

}  // namespace

ForecastCheck::ForecastCheck(sys_days first, sys_days last, int leads)
    : first_(first), last_(last), leads_(leads) {}

void ForecastCheck::AddObserved(const DayScore& row) {
  observed_[{row.station, static_cast<int>(row.variant), row.date}] = row.score;
  series_[{row.station, static_cast<int>(row.variant)}] = true;
}

void ForecastCheck::AddForecast(const DayScore& row, int lead) {
  forecast_[{row.station, static_cast<int>(row.variant), row.date, lead}] = row.score;
  series_[{row.station, static_cast<int>(row.variant)}] = true;
}

std::vector<CheckDay> ForecastCheck::Days() const {
  std::vector<CheckDay> result;
  const auto found = [](const auto& map, const auto& key) {
    const auto at = map.find(key);
    return at == map.end() ? std::string() : at->second;
  };
  for (const auto& [series, seen] : series_) {
    const auto& [station, variant] = series;
    for (sys_days date = first_; date <= last_; date += days{1}) {
      for (int lead = 0; lead < leads_; ++lead) {
        CheckDay day;
        day.station = station;
        day.variant = static_cast<scoring::TScoreVariant>(variant);
        day.date = date;
        day.lead = lead;
        day.forecast = found(forecast_, std::tuple{station, variant, date, lead});
        day.yesterday = found(observed_, Key{station, variant, date - days{lead + 1}});
        day.observed = found(observed_, Key{station, variant, date});
        result.push_back(std::move(day));
      }
    }
  }
  return result;
}

std::vector<CheckSummary> ForecastCheck::Summary() const {
  struct Sums {
    int days = 0;
    int equal = 0;
    int withinOne = 0;
    long long absolute = 0;
    long long difference = 0;
  };
  // By station, variant, lead and source (0 verwachting, 1 gisteren).
  std::map<std::tuple<int, int, int, int>, Sums> sums;
  for (const CheckDay& day : Days()) {
    const std::optional<int> observed = Grade(day.observed);
    for (int source = 0; source < 2; ++source) {
      Sums& s = sums[{day.station, static_cast<int>(day.variant), day.lead, source}];
      const std::optional<int> grade = Grade(source == 0 ? day.forecast : day.yesterday);
      if (!grade || !observed) continue;
      const int difference = *grade - *observed;
      ++s.days;
      s.equal += difference == 0 ? 1 : 0;
      s.withinOne += std::abs(difference) <= 1 ? 1 : 0;
      s.absolute += std::abs(difference);
      s.difference += difference;
    }
  }
  std::vector<CheckSummary> result;
  for (const auto& [key, s] : sums) {
    const auto& [station, variant, lead, source] = key;
    CheckSummary row;
    row.station = station;
    row.variant = static_cast<scoring::TScoreVariant>(variant);
    row.lead = lead;
    row.reference = source == 1;
    row.days = s.days;
    if (s.days > 0) {
      row.equal = Percentage(s.equal, s.days);
      row.withinOne = Percentage(s.withinOne, s.days);
      row.meanAbsolute = Mean(s.absolute, s.days);
      row.meanSigned = Mean(s.difference, s.days);
    }
    result.push_back(std::move(row));
  }
  return result;
}

std::string ForecastCheck::Csv(const CheckDay& day) {
  return std::to_string(day.station) + ',' + std::string(VariantCode(day.variant)) + ',' +
         ShownDate(day.date) + ',' + std::to_string(day.lead) + ',' + day.forecast + ',' +
         day.yesterday + ',' + day.observed + '\n';
}

std::string ForecastCheck::Csv(const CheckSummary& summary) {
  return std::to_string(summary.station) + ',' + std::string(VariantCode(summary.variant)) + ',' +
         std::to_string(summary.lead) + ',' + (summary.reference ? "gisteren" : "verwachting") + ',' +
         std::to_string(summary.days) + ',' + summary.equal + ',' + summary.withinOne + ',' +
         summary.meanAbsolute + ',' + summary.meanSigned + '\n';
}

}  // namespace records
