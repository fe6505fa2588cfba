// Where a run's rows are thinner than asked, said once per station in
// plain Dutch: a window that holds none of the station's data, a variant
// that gives the station no grade at all (and what the input lacks for
// it), and the days without any data, those KNMI has no data of yet
// counted apart.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "series.h"

namespace summaries {

// "NMB-versie", "Weer Online-versie", "zonneschijnversie".
[[nodiscard]] std::string VariantName(scoring::TScoreVariant variant);

class ThinTally {
 public:
  explicit ThinTally(std::vector<scoring::TScoreVariant> variants);

  // Every row of the run, in the order ScoreSeries hands them on.
  void Add(const records::DayScore& row);

  // The lines for the run's stations; `result` gives their names and the
  // days of their data in the input.
  [[nodiscard]] std::vector<std::string> Lines(const records::SeriesResult& result) const;

 private:
  struct PerVariant {
    int grades = 0;
    // The quantities missing on every day with lines so far.
    std::optional<std::set<std::string>> alwaysMissing;
  };
  struct Station {
    int daysWithLines = 0;
    std::map<scoring::TScoreVariant, PerVariant> variants;
    records::DayRuns noData;
    records::DayRuns noDataYet;
  };

  std::vector<scoring::TScoreVariant> variants_;
  std::map<int, Station> stations_;
};

// "station 260 (De Bilt)", or "station 999" for a station nobody names.
[[nodiscard]] std::string StationText(int station, const std::map<int, records::StationInfo>& named);

}  // namespace summaries
