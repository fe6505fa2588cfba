/*
 * Puts the spread of an ensemble's grades into Dutch sentences, one line per day. OddsLines
 * collects the places and the outer dates for the title, then lets ByVariant call back per block,
 * where a TextTable aligns date, place and words. OddsWords makes those words from the day's
 * counts and from the normal that the caller's function looks up, and relies on MostLikely to tell
 * whether there is anything to say.
 */
#include "odds_lines.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>

#include "blocks.h"
#include "text_table.h"
#include "words.h"

namespace explain {

std::optional<int> MostLikely(const summaries::GradeCounts& grades) {
  const std::optional<int> median = grades.Median();
  if (!median) return std::nullopt;
  int best = 0;
  for (int grade = 1; grade <= 10; ++grade) {
    const int count = grades.of[static_cast<std::size_t>(grade - 1)];
    // The -1 lets grade 1 win the first round even with a count of 0, so `best` is a real grade
    // before it is used as an index or compared with the median.
    const int bestCount = best == 0 ? -1 : grades.of[static_cast<std::size_t>(best - 1)];
    // Going upwards with a strict comparison keeps the lower of two equally near grades. With a
    // median of 7 and grades 6 and 8 tied for the highest count, 6 stays; with 5 and 8 tied, 8
    // replaces 5, being 1 away instead of 2.
    if (count > bestCount || (count == bestCount && std::abs(grade - *median) < std::abs(best - *median))) {
      best = grade;
    }
  }
  return best;
}

std::string OddsWords(const summaries::DayOdds& odds, const summaries::GradeCounts* normal) {
  const summaries::GradeCounts& grades = odds.grades;
  const std::optional<int> likely = MostLikely(grades);
  // Returning here keeps the dereferences of Lowest and Highest below to days that have graded
  // members.
  if (!likely) return "geen lid van het ensemble gaf een dagwaarde";
  std::string words = "meest waarschijnlijk " + std::to_string(*likely);
  if (*grades.Lowest() != *grades.Highest()) {
    words += " (" + std::to_string(*grades.Lowest()) + " t/m " + std::to_string(*grades.Highest()) + ")";
  }
  // The sentence says "7 of hoger" literally, so the first band must remain the one from 7
  // upwards.
  const summaries::GradeBand& seven = summaries::kGradeBands[0];
  words += " · kans op 7 of hoger " +
           WholePercent(summaries::Percentage(summaries::InBand(grades, seven), grades.Scored()));
  // The normal is divided by its own number of scored days, not by the members, so the two
  // percentages compare although their totals differ.
  words += normal != nullptr
               ? ", normaal " + WholePercent(summaries::Percentage(summaries::InBand(*normal, seven),
                                                                   normal->Scored()))
               : ", geen normaal";
  return words;
}

std::string OddsLines(const std::vector<summaries::DayOdds>& odds, const NormalOf& normal,
                      const Naming& naming) {
  std::set<int> stations;
  std::optional<std::chrono::sys_days> first;
  std::optional<std::chrono::sys_days> last;
  for (const summaries::DayOdds& day : odds) {
    stations.insert(day.station);
    first = std::min(first.value_or(day.date), day.date);
    last = std::max(last.value_or(day.date), day.date);
  }
  const bool onePlace = stations.size() <= 1;
  std::string text;
  if (first) {
    text += TitleLead(naming) + "Kansen, " + (onePlace ? PlaceOf(naming, *stations.begin()) + ", " : std::string()) +
            SpanName(*first, *last) + '\n';
  }
  text += ByVariant<summaries::DayOdds>(
      odds, naming, [](const summaries::DayOdds& a, const summaries::DayOdds& b) { return a.date < b.date; },
      [&](const std::vector<const summaries::DayOdds*>& block) {
        std::vector<Column> columns{{false, ""}, {false, "  "}, {false, "  "}};
        if (onePlace) columns.erase(columns.begin() + 1);
        TextTable table(columns, onePlace ? std::nullopt : std::optional<std::size_t>(1));
        for (const summaries::DayOdds* day : block) {
          // The lines leave out the year, even when the days cross into a new one; the title's
          // dates carry it.
          std::vector<std::string> cells{DayName(day->date, false)};
          if (!onePlace) cells.push_back(PlaceOf(naming, day->station));
          cells.push_back(OddsWords(*day, normal(*day)));
          table.Add(std::move(cells));
        }
        return table.Lines();
      });
  return text + SourceLine(naming);
}

}  // namespace explain
