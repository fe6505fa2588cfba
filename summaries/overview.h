// Day scores summed up per period: a row per station, variant and year,
// season or month, with the period's mean and its rank among the periods
// of the same kind. Fed the scored days as they stream by; memory grows
// with the number of periods, not of days.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "series.h"

namespace summaries {

enum class PeriodKind { kYear, kSeason, kMonth };

struct PeriodRow {
  int station = 0;
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  std::string period;  // "2025", "2025-zomer", "2025-06"
  int days = 0;        // day rows of the period (the run's days in it)
  int scored = 0;      // days with a score of 1 to 10
  std::string mean;    // one decimal, "7.4"; empty when none was scored
  std::string preciseMean;  // two decimals, "7.45", where shown means tie
  int fine = 0;        // days scored 8 or more
  int poor = 0;        // days scored 3 or less
  std::optional<int> rank;  // among the complete periods of the same kind
  std::optional<int> ranked;
};

class PeriodOverview {
 public:
  explicit PeriodOverview(PeriodKind kind);

  // Takes a day's row; rows of a station come in date order. The overview
  // is made of exactly these rows.
  void Add(const records::DayScore& row);

  // The rows by station, variant and period in time order.
  [[nodiscard]] std::vector<PeriodRow> Rows() const;

  static constexpr std::string_view kHeader =
      "station,versie,periode,dagen,gescoord,gemiddelde,mooi,slecht,rang,van";
  // A row as CSV, with its line end.
  [[nodiscard]] static std::string Csv(const PeriodRow& row);

  // A period complete enough to be ranked: a row for each of its calendar
  // days, and scored on this share of them at least.
  static constexpr int kCompletePercent = 90;

 private:
  struct Period {
    std::chrono::sys_days first;
    std::chrono::sys_days last;
    std::string name;
    int slot;  // the same for all Junes, all summers; 0 for years
  };
  struct Sums {
    std::int64_t total = 0;
    int days = 0;
    int scored = 0;
    int fine = 0;
    int poor = 0;
  };
  [[nodiscard]] Period PeriodOf(std::chrono::sys_days date) const;

  PeriodKind kind_;
  // By station, variant and the period's first day.
  std::map<std::tuple<int, int, std::chrono::sys_days>, Sums> sums_;
};

[[nodiscard]] std::optional<PeriodKind> PeriodKindNamed(std::string_view name);

}  // namespace summaries
