/*
 * Puts the results of checking forecasts and odds into Dutch lines. CheckLines and OddsCheckLines
 * work alike: they see whether the rows concern one place, keep the rows that get a line of their
 * own, write the title, and let ByVariant sort the rest and call back once per variant to fill a
 * table. A single place is named in the title and its column is left out; otherwise each line
 * names its place.
 */
#include "check_lines.h"

#include <map>
#include <set>
#include <utility>

#include "blocks.h"
#include "text_table.h"
#include "words.h"

namespace explain {
namespace {

std::string DaysWords(int days) { return days == 1 ? "1 dag" : std::to_string(days) + " dagen"; }

// The title: what was checked, where when there is one place, and the window.
template <typename Row>
std::string Title(std::string_view what, const std::vector<Row>& rows, std::chrono::sys_days from,
                  std::chrono::sys_days to, const Naming& naming, bool onePlace) {
  // The first row can stand for all, since onePlace means that they share a station. The check for
  // empty is needed because OnePlace is also true without rows, when front() would be undefined.
  return std::string(what) + (onePlace && !rows.empty() ? ", " + PlaceOf(naming, rows.front().station) : "") +
         ", " + SpanName(from, to) + '\n';
}

template <typename Row>
bool OnePlace(const std::vector<Row>& rows) {
  std::set<int> stations;
  for (const Row& row : rows) stations.insert(row.station);
  return stations.size() <= 1;
}

}  // namespace

std::string LeadWords(int lead) { return std::to_string(lead) + (lead == 1 ? " dag" : " dagen") + " vooruit"; }

std::string HitWords(const summaries::CheckSummary& row, const summaries::CheckSummary* yesterday) {
  if (row.days == 0) return "geen dagen";
  std::string words = WholePercent(row.equal) + " gelijk, " + WholePercent(row.withinOne) + " hoogstens 1 ernaast";
  if (yesterday != nullptr && yesterday->days > 0) {
    words += " (gisteren: " + WholePercent(yesterday->equal) + " en " + WholePercent(yesterday->withinOne) + ")";
  }
  return words + ", " + DaysWords(row.days);
}

// The better or worse figure is a signed percentage put into words: 12 gives "12 % beter", -12
// gives "12 % slechter" and 0 counts as "0 % beter". Without days or without an rps there is
// nothing to score, and the optional is not read.
std::string SkillWords(const summaries::OddsSummary& row) {
  if (row.days == 0 || !row.rps) return "geen dagen";
  std::string words = "rps " + DecimalComma(summaries::ThreeDecimals(*row.rps));
  if (row.betterThanClimate) {
    const int better = *row.betterThanClimate;
    words += better >= 0 ? ", " + std::to_string(better) + " % beter dan het klimaat"
                         : ", " + std::to_string(-better) + " % slechter dan het klimaat";
  }
  return words + " (" + DaysWords(row.days) + ")";
}

std::string CheckLines(const std::vector<summaries::CheckSummary>& rows, std::chrono::sys_days from,
                       std::chrono::sys_days to, const Naming& naming) {
  const bool onePlace = OnePlace(rows);
  // The forecast's row with its "gisteren" beside it.
  std::map<std::tuple<int, scoring::TScoreVariant, int>, const summaries::CheckSummary*> yesterday;
  // A separate pass, so that a reference row is found wherever it stands among the rows. The map
  // points into the caller's vector, which stays unchanged during this call.
  for (const summaries::CheckSummary& row : rows) {
    if (row.reference) yesterday[{row.station, row.variant, row.lead}] = &row;
  }
  // Reference rows are left out here, or they would get lines of their own besides appearing in
  // brackets. ByVariant points into this vector, so it must outlive that call.
  std::vector<summaries::CheckSummary> forecasts;
  for (const summaries::CheckSummary& row : rows) {
    if (!row.reference) forecasts.push_back(row);
  }
  std::string text = Title("Hoe vaak de verwachte dagwaarde klopte", rows, from, to, naming, onePlace);
  // The item type is written out because a lambda cannot be deduced as the std::function
  // parameter.
  text += ByVariant<summaries::CheckSummary>(
      forecasts, naming,
      [](const summaries::CheckSummary& a, const summaries::CheckSummary& b) { return a.lead < b.lead; },
      [&](const std::vector<const summaries::CheckSummary*>& block) {
        // Columns and cells must drop the place together: with one place each row has two cells,
        // else three. The index 0 given to the table refers to the place column, so it goes too.
        std::vector<Column> columns{{false, ""}, {false, "  "}, {false, "  "}};
        if (onePlace) columns.erase(columns.begin());
        TextTable table(columns, onePlace ? std::nullopt : std::optional<std::size_t>(0));
        for (const summaries::CheckSummary* row : block) {
          std::vector<std::string> cells;
          if (!onePlace) cells.push_back(PlaceOf(naming, row->station));
          cells.push_back(LeadWords(row->lead));
          // find leaves the map as it is when a forecast has no reference row; HitWords then gets
          // nullptr and leaves out the part in brackets.
          const auto reference = yesterday.find({row->station, row->variant, row->lead});
          cells.push_back(HitWords(*row, reference != yesterday.end() ? reference->second : nullptr));
          table.Add(std::move(cells));
        }
        return table.Lines();
      });
  return text + SourceLine(naming);
}

std::string OddsCheckLines(const std::vector<summaries::OddsSummary>& rows, std::chrono::sys_days from,
                           std::chrono::sys_days to, const Naming& naming) {
  const bool onePlace = OnePlace(rows);
  // Only the odds themselves get lines; rows of another source still count for onePlace and the
  // title, which use all rows.
  std::vector<summaries::OddsSummary> odds;
  for (const summaries::OddsSummary& row : rows) {
    if (row.source == summaries::OddsSource::kOdds) odds.push_back(row);
  }
  std::string text = Title("Hoe goed de kansen waren", rows, from, to, naming, onePlace);
  text += ByVariant<summaries::OddsSummary>(
      odds, naming, [](const summaries::OddsSummary& a, const summaries::OddsSummary& b) { return a.lead < b.lead; },
      [&](const std::vector<const summaries::OddsSummary*>& block) {
        std::vector<Column> columns{{false, ""}, {false, "  "}, {false, "  "}};
        if (onePlace) columns.erase(columns.begin());
        TextTable table(columns, onePlace ? std::nullopt : std::optional<std::size_t>(0));
        for (const summaries::OddsSummary* row : block) {
          std::vector<std::string> cells;
          if (!onePlace) cells.push_back(PlaceOf(naming, row->station));
          cells.push_back(LeadWords(row->lead));
          cells.push_back(SkillWords(*row));
          table.Add(std::move(cells));
        }
        return table.Lines();
      });
  return text + SourceLine(naming);
}

}  // namespace explain
