/*
 * Tallies scored rows per station and turns the tally into Dutch notices for stations whose
 * results fall short. Add takes one row at a time, sorting days without data from days with lines
 * and narrowing, per variant, the set of quantities absent on all of those days. Lines runs after
 * the last Add: it joins the tallied stations with those that have an input span and words what is
 * left. Both rest on the first requested variant, whose rows alone count days.
 */
#include "thin_result.h"

#include <algorithm>

#include "derivation.h"
#include "knmi_stations.h"

namespace summaries {
namespace {

using scoring::TScoreVariant;
using std::chrono::days;

// The quantities a day's `ontbreekt` names as absent, not as unusable:
// "N uur 6 10; M uur 7-18; FH uur 9 ongeldig" gives N and M.
std::set<std::string> AbsentQuantities(const std::string& missing) {
  // Text without "; " is one entry, and empty text gives an empty set. An entry without " uur" is
  // passed over.
  std::set<std::string> quantities;
  std::size_t start = 0;
  while (start < missing.size()) {
    std::size_t end = missing.find("; ", start);
    if (end == std::string::npos) end = missing.size();
    const std::string entry = missing.substr(start, end - start);
    const std::size_t hours = entry.find(" uur");
    if (hours != std::string::npos && !entry.ends_with(" ongeldig")) {
      quantities.insert(entry.substr(0, hours));
    }
    start = end + 2;
  }
  return quantities;
}

bool WholeGrade(const std::string& score) {
  return !score.empty() && score != "?";
}

}  // namespace

std::string VariantName(TScoreVariant variant) {
  switch (variant) {
    case TScoreVariant::svNMB:
      return "NMB-versie";
    case TScoreVariant::svWOL:
      return "Weer Online-versie";
    case TScoreVariant::svZon:
      return "zonneschijnversie";
  }
  return "";
}

std::string StationText(int station, const std::map<int, records::StationInfo>& named) {
  std::string name;
  if (const auto found = named.find(station); found != named.end()) name = found->second.name;
  // An entry in the map with an empty name also falls through to the KNMI list.
  if (name.empty()) {
    if (const auto listed = records::KnmiStation(station)) name = listed->name;
  }
  return "station " + std::to_string(station) + (name.empty() ? "" : " (" + name + ")");
}

// The list must hold at least one variant, because Add reads its front.
ThinTally::ThinTally(std::vector<TScoreVariant> variants) : variants_(std::move(variants)) {}

void ThinTally::Add(const records::DayScore& row) {
  Station& station = stations_[row.station];
  // A day comes once per variant. Counting it only for the first keeps three variants from making
  // one day three.
  const bool firstVariant = row.variant == variants_.front();
  if (row.missing == records::kNoData || row.missing == records::kNoDataYet) {
    if (firstVariant) (row.missing == records::kNoData ? station.noData : station.noDataYet).Add(row.date);
    station.variants[row.variant];  // known, without a grade
    return;
  }
  if (firstVariant) ++station.daysWithLines;
  PerVariant& variant = station.variants[row.variant];
  if (WholeGrade(row.score)) ++variant.grades;
  // One grade settles it: Lines skips a graded variant, so its absent quantities no longer matter.
  if (variant.grades > 0) {
    variant.alwaysMissing.reset();
    return;
  }
  std::set<std::string> absent = AbsentQuantities(row.missing);
  // No value means no day with lines yet; an empty set means those days share no absent quantity.
  // Starting from an empty set would make every later intersection empty.
  if (!variant.alwaysMissing) {
    variant.alwaysMissing = std::move(absent);
  } else {
    std::set<std::string> both;
    // Days lacking {M, N} and then {N} leave {N}; a following day that lacks nothing empties it
    // for good. Both sets are sorted, as set_intersection requires, and the result needs a set of
    // its own.
    std::set_intersection(variant.alwaysMissing->begin(), variant.alwaysMissing->end(),
                          absent.begin(), absent.end(), std::inserter(both, both.end()));
    variant.alwaysMissing = std::move(both);
  }
}

std::vector<std::string> ThinTally::Lines(const records::SeriesResult& result) const {
  std::vector<std::string> lines;
  std::set<int> stations;
  for (const auto& [number, station] : stations_) stations.insert(number);
  // Adds stations that have input but no row in this run, which would otherwise go unmentioned.
  for (const auto& [number, span] : result.inputSpans) stations.insert(number);
  for (int number : stations) {
    const std::string name = StationText(number, result.stations);
    const auto tallied = stations_.find(number);
    const auto span = result.inputSpans.find(number);
    const bool anyLines = tallied != stations_.end() && tallied->second.daysWithLines > 0;
    if (!anyLines && span != result.inputSpans.end()) {
      // The window may lie outside the station's days or in a gap of them.
      const auto [first, last] = span->second;
      lines.push_back(name + ": geen gegevens binnen --van en --tot; de invoer heeft van dit station " +
                      (first == last ? "alleen " + records::ShownDate(first) +
                                           ", en --van t/m --tot valt daarbuiten"
                                     : "alleen dagen tussen " + records::ShownDate(first) + " en " +
                                           records::ShownDate(last) +
                                           ", en --van t/m --tot valt daarbuiten of in een gat"));
      // This one line replaces the station's variant and no-data lines.
      continue;
    }
    if (tallied == stations_.end()) continue;
    const Station& station = tallied->second;
    if (anyLines) {
      // Follows the order of the request, not that of the map.
      for (TScoreVariant variant : variants_) {
        const auto counted = station.variants.find(variant);
        if (counted == station.variants.end() || counted->second.grades > 0) continue;
        std::string line = name + ": geen enkele dagwaarde in de " + VariantName(variant);
        // Said where a quantity the variant reads is absent on every day:
        // the station does not measure it. Days spoilt by unusable values
        // are told by the closing line on them.
        const auto& absent = counted->second.alwaysMissing;
        // Unset when the variant had only days without data.
        if (!absent || absent->empty()) continue;
        line += ": de invoer heeft geen ";
        std::size_t i = 0;
        for (const std::string& quantity : *absent) {
          // Three quantities read "geen A, geen B en geen C"; two take only the "en".
          line += (i == 0 ? "" : i + 1 == absent->size() ? " en geen " : ", geen ") +
                  records::QuantityNamed(quantity);
          ++i;
        }
        lines.push_back(line + " (welke stations welke versie kunnen geven: dagwaarde-reeks --stations)");
      }
    }
    if (station.noData.count > 0) lines.push_back(name + ": geen gegevens op " + station.noData.Text());
    if (station.noDataYet.count > 0) {
      lines.push_back(name + ": nog geen gegevens op " + station.noDataYet.Text());
    }
  }
  return lines;
}

}  // namespace summaries
