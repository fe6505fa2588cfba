/*
 * Turns scored days into Dutch text: a title, the blocks per variant and the source line. DayLines
 * goes over the rows twice: first to collect places, years and outer dates, which decide the title
 * and the columns, then through ByVariant, whose callback lays out one block in a TextTable. A row
 * with costs gets a cell per field from FieldWords; a row without them gets one cell from
 * WithoutGrade in place of the grade and the fields.
 */
#include "day_lines.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

#include "blocks.h"
#include "derivation.h"
#include "text_table.h"
#include "words.h"

namespace explain {
namespace {

using scoring::TScoreVariant;

// A field's name and its unit after the value, per variant and slot.
struct Wording {
  std::string_view name;
  std::string_view unit;
};
// The outer index is the number of the variant and the inner one the slot, so the order here must
// follow both enumerations. The same slot can differ per variant: neerslag is in hours in the
// first row and in minutes in the second.
constexpr std::array<std::array<Wording, 4>, 3> kWordings{{
    {{{"bewolking", "/8"}, {"wind", " Bft"}, {"neerslag", " uur"}, {"mist", " uur"}}},
    {{{"bewolking", "/8"}, {"wind", " Bft"}, {"neerslag", " min"}, {"mist", " uur"}}},
    {{{"zonneschijn", " %"}, {"wind", " Bft"}, {"neerslag", " uur"}, {"mist", " uur"}}},
}};

// U+2212, the minus sign.
constexpr std::string_view kMinus = "\u2212";

}  // namespace

std::string PlaceOf(const Naming& naming, int station) {
  const auto named = naming.places.find(station);
  return named != naming.places.end() ? named->second : "station " + std::to_string(station);
}

std::string FieldWords(TScoreVariant variant, scoring::Slot slot, const std::string& text, int cost) {
  const Wording& wording = kWordings[static_cast<std::size_t>(variant)][slot];
  std::string words = std::string(wording.name) + ' ' + DecimalComma(text) + std::string(wording.unit);
  if (cost > 0) words += ' ' + std::string(kMinus) + std::to_string(cost);
  return words;
}

std::string WithoutGrade(const records::DayScore& row) {
  // These two values are complete messages and pass unchanged, so they are tested before the text
  // is searched for quantities.
  if (row.missing == records::kNoData || row.missing == records::kNoDataYet) return row.missing;
  if (row.score == "?") return "? (een waarde buiten haar bereik)";
  const std::vector<std::string> lacked = records::LackedQuantities(row.missing);
  if (lacked.empty()) return "geen dagwaarde";
  // One mention of "ongeldig" anywhere adds the ending once, after the verb. If wind is the only
  // quantity listed, the result is "geen dagwaarde: wind ontbreekt of is ongeldig".
  const bool invalid = row.missing.find("ongeldig") != std::string::npos;
  return "geen dagwaarde: " + Listed(lacked) + (lacked.size() == 1 ? " ontbreekt" : " ontbreken") +
         (invalid ? " of is ongeldig" : "");
}

std::string DayLines(const std::vector<records::DayScore>& rows, const Naming& naming) {
  std::set<int> stations;
  std::set<int> years;
  std::optional<std::chrono::sys_days> first;
  std::optional<std::chrono::sys_days> last;
  for (const records::DayScore& row : rows) {
    stations.insert(row.station);
    years.insert(static_cast<int>(std::chrono::year_month_day{row.date}.year()));
    // On the first row value_or yields the row's own date, so no artificial starting date is
    // needed.
    first = std::min(first.value_or(row.date), row.date);
    last = std::max(last.value_or(row.date), row.date);
  }
  // A single place is named in the title and loses its column. No rows at all also counts as one
  // place, but then `first` is empty and the set is not dereferenced.
  const bool onePlace = stations.size() <= 1;
  const bool withYear = years.size() > 1;
  std::string text;
  if (first) {
    text += TitleLead(naming) + (onePlace ? PlaceOf(naming, *stations.begin()) + ", " : std::string()) +
            SpanName(*first, *last) + '\n';
  }
  text += ByVariant<records::DayScore>(
      rows, naming, [](const records::DayScore& a, const records::DayScore& b) { return a.date < b.date; },
      [&](const std::vector<const records::DayScore*>& block) {
        // date, place, grade, the four fields
        std::vector<Column> columns{{false, ""}, {false, "  "}, {true, "  "}, {false, " · "},
                                    {false, " · "}, {false, " · "}, {false, " · "}};
        // The cells below are pushed under the same condition; both must agree, or the cells shift
        // against their columns.
        if (onePlace) columns.erase(columns.begin() + 1);
        TextTable table(columns, onePlace ? std::nullopt : std::optional<std::size_t>(1));
        for (const records::DayScore* row : block) {
          std::vector<std::string> cells{DayName(row->date, withYear)};
          if (!onePlace) cells.push_back(PlaceOf(naming, row->station));
          if (row->costs) {
            cells.push_back(row->score);
            for (const scoring::Slot slot : scoring::kSlots) {
              cells.push_back(FieldWords(row->variant, slot, row->texts[slot], (*row->costs)[slot]));
            }
            table.Add(std::move(cells));
          } else {
            cells.push_back(WithoutGrade(*row));
            // This cell stands in the grade's column but is left out of its width, so a long
            // explanation does not push the grades of other days to the right.
            table.AddRunningOn(std::move(cells));
          }
        }
        return table.Lines();
      });
  return text + SourceLine(naming);
}

}  // namespace explain
