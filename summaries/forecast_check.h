// How often a forecast grade turned out right: the grade a forecast run gave
// a day set beside the grade KNMI's observations give that day, lead time by
// lead time, and beside the reference forecast "gisteren" (the grade
// observed the day before the run, the last whole day known when it
// starts). No network: fed the day rows of both, it pairs them and sums up.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "series.h"

namespace summaries {

// One day of the window at one lead: the three grades as the day rows show
// them ("1" to "10", "?", or empty when missing).
struct CheckDay {
  int station = 0;
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  std::chrono::sys_days date;
  int lead = 0;  // vooruit: the day minus the run's day
  std::string forecast;
  std::string yesterday;  // observed on the run's day minus one
  std::string observed;
};

// The figures of one source at one lead.
struct CheckSummary {
  int station = 0;
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  int lead = 0;
  bool reference = false;  // bron gisteren, else verwachting
  int days = 0;            // days whose source and observed grade are both 1 to 10
  std::string equal;       // percentage, one decimal, halves up; empty when days is 0
  std::string withinOne;
  std::string meanAbsolute;  // two decimals, halves away from zero
  std::string meanSigned;
};

class ForecastCheck {
 public:
  // The window's days and the leads 0 to leads - 1.
  ForecastCheck(std::chrono::sys_days first, std::chrono::sys_days last, int leads);

  // A day row of the observations (the window and the `leads` days before
  // it), and of the forecast at `lead`.
  void AddObserved(const records::DayScore& row);
  void AddForecast(const records::DayScore& row, int lead);

  // Every day of the window at every lead, for every station and variant
  // given to either: by station, variant, date, lead.
  [[nodiscard]] std::vector<CheckDay> DayRows() const;
  // By station, variant, lead, then verwachting before gisteren.
  [[nodiscard]] std::vector<CheckSummary> Summary() const;

  static constexpr std::string_view kDaysHeader =
      "station,versie,datum,vooruit,verwachting,gisteren,waargenomen";
  static constexpr std::string_view kSummaryHeader =
      "station,versie,vooruit,bron,dagen,gelijk,binnen_1,afwijking,verschil";
  // A row as CSV, with its line end.
  [[nodiscard]] static std::string Csv(const CheckDay& day);
  [[nodiscard]] static std::string Csv(const CheckSummary& summary);

 private:
  // A series' grades, as small numbers: kEmpty, kUnknown ("?") or 1 to 10.
  // Observed by day from the window's first day minus the leads on;
  // forecast by day of the window and lead.
  struct Series {
    std::vector<signed char> observed;
    std::vector<signed char> forecast;
  };
  static constexpr signed char kEmpty = -2;
  static constexpr signed char kUnknown = -1;

  Series& SeriesOf(const records::DayScore& row);
  [[nodiscard]] std::size_t Days() const;  // of the window

  std::chrono::sys_days first_;
  std::chrono::sys_days last_;
  int leads_;
  std::map<std::pair<int, int>, Series> series_;  // by station and variant
  std::pair<int, int> lastKey_{-1, -1};
  Series* lastSeries_ = nullptr;
};

}  // namespace summaries
