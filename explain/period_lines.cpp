/*
 * Words the means and ranks of years, seasons and months. All helpers read the same period key:
 * four characters are a year, and otherwise the text from the sixth character on is a season's
 * name or a month number. PeriodLines builds the title from the first row and a table per variant;
 * in it PeriodWords names the period and RankWords places it among its kind or tells why it has no
 * rank, for which CalendarDays supplies the full number of days.
 */
#include "period_lines.h"

#include <array>
#include <cctype>
#include <set>

#include "blocks.h"
#include "text_table.h"
#include "words.h"

namespace explain {
namespace {

constexpr std::array<std::string_view, 12> kMonthNames{"januari", "februari", "maart",     "april",
                                                      "mei",     "juni",     "juli",      "augustus",
                                                      "september", "oktober", "november", "december"};

// A season's name and its plural, as the CSV names the season.
struct Season {
  std::string_view name;
  std::string_view plural;
};
// The order matters: CalendarDays derives the first month from the index, 1, 2 and 3 giving March,
// June and September, and treats index 0, the winter, apart.
constexpr std::array<Season, 4> kSeasons{Season{"winter", "winters"}, Season{"lente", "lentes"},
                                         Season{"zomer", "zomers"}, Season{"herfst", "herfsten"}};

// The periods of a row's kind, in words: "jaren", "zomers", "junimaanden".
std::string KindPlural(const std::string& period) {
  if (period.size() == 4) return "jaren";
  const std::string after = period.substr(5);
  for (const Season& season : kSeasons) {
    if (after == season.name) return std::string(season.plural);
  }
  // What is left must be a month number from 1 to 12, since it becomes an index into the names
  // after subtracting 1: "06" gives index 5, "junimaanden".
  const int month = std::stoi(after);
  return std::string(kMonthNames[static_cast<std::size_t>(month - 1)]) + "maanden";
}
// "het enige jaar dat volledig is", "de enige zomer die volledig is".
std::string OnlyComplete(const std::string& period) {
  // The year needs a sentence of its own because "jaar" takes "het" and "dat", while the seasons
  // and "maand" take "de" and "die".
  if (period.size() == 4) return "het enige jaar dat volledig is";
  const std::string after = period.substr(5);
  for (const Season& season : kSeasons) {
    if (after == season.name) return "de enige " + std::string(season.name) + " die volledig is";
  }
  return "de enige " + std::string(kMonthNames[static_cast<std::size_t>(std::stoi(after) - 1)]) +
         "maand die volledig is";
}

// The days of the period: of a year, a season (a winter from the December
// before) or a month.
int CalendarDays(const std::string& period) {
  using namespace std::chrono;
  const year y{std::stoi(period.substr(0, 4))};
  // Counts from the first day of `from` to the first day of the month `months` later, so that
  // month lengths and leap days follow from the calendar.
  const auto length = [](year_month from, int months) {
    const sys_days first{from / 1};
    return static_cast<int>((sys_days{(from + std::chrono::months{months}) / 1} - first).count());
  };
  if (period.size() == 4) return y.is_leap() ? 366 : 365;
  const std::string after = period.substr(5);
  for (std::size_t i = 0; i < kSeasons.size(); ++i) {
    if (after == kSeasons[i].name) {
      // The winter of 2024 starts in December 2023 and ends before 1 March 2024: 31 + 31 + 29 = 91
      // days.
      const year_month from = i == 0 ? (y - years{1}) / December : y / month{static_cast<unsigned>(3 * i)};
      return length(from, 3);
    }
  }
  return length(y / month{static_cast<unsigned>(std::stoi(after))}, 1);
}

}  // namespace

std::string PeriodWords(const std::string& period) {
  if (period.size() == 4) return period;
  const std::string year = period.substr(0, 4);
  const std::string after = period.substr(5);
  if (after == "winter") {
    // A winter is named by the year of its January.
    const int y = std::stoi(year);
    const std::string before = std::to_string(y - 1);
    // Only the last two digits of the later year are shown: the winter of 2025 becomes "winter
    // 2024/25".
    return "winter " + before + "/" + year.substr(2);
  }
  for (const Season& season : kSeasons) {
    if (after == season.name) return std::string(season.name) + ' ' + year;
  }
  return std::string(kMonthNames[static_cast<std::size_t>(std::stoi(after) - 1)]) + ' ' + year;
}

// The order of the tests counts: a period without a mean is dealt with before one that merely
// lacks a rank, and both before the rank is dereferenced.
std::string RankWords(const summaries::PeriodRow& row) {
  if (row.mean.empty()) return "geen dag met een dagwaarde";
  if (!row.rank || !row.ranked) {
    // A June with 28 scored days reads "niet volledig: 28 van de 30 dagen hebben een dagwaarde;
    // zonder rang".
    return "niet volledig: " + std::to_string(row.scored) + " van de " +
           std::to_string(CalendarDays(row.period)) + " dagen hebben een dagwaarde; zonder rang";
  }
  const std::string of = " van de " + std::to_string(*row.ranked) + ' ' + KindPlural(row.period);
  // Must come before the next two tests: rank 1 of 1 is both the first and the last, and would
  // otherwise be called the best.
  if (*row.ranked == 1) return OnlyComplete(row.period);
  if (*row.rank == 1) return "de beste" + of;
  if (*row.rank == *row.ranked) return "de slechtste" + of;
  return Ordinal(*row.rank) + of;
}

std::string PeriodLines(const std::vector<summaries::PeriodRow>& rows, const Naming& naming) {
  std::set<int> stations;
  for (const summaries::PeriodRow& row : rows) stations.insert(row.station);
  const bool onePlace = stations.size() <= 1;
  std::string text;
  if (!rows.empty()) {
    const std::string& first = rows.front().period;
    // The first row decides for the whole title, so the rows are expected to be of one kind. The
    // cast is needed because isdigit is undefined for negative char values.
    const char* kind = first.size() == 4 ? "jaar" : std::isdigit(static_cast<unsigned char>(first[5])) ? "maand" : "seizoen";
    text += std::string("Gemiddelde dagwaarde per ") + kind +
            (onePlace ? ", " + PlaceOf(naming, *stations.begin()) : std::string()) + '\n';
  }
  // The overview gives each place's periods in time order already.
  text += ByVariant<summaries::PeriodRow>(
      rows, naming, [](const summaries::PeriodRow&, const summaries::PeriodRow&) { return false; },
      [&](const std::vector<const summaries::PeriodRow*>& block) {
        std::vector<Column> columns{{false, ""}, {false, "  "}, {true, "  "}, {false, "  "}};
        // The period then becomes the first column; its separator is not printed, as the table
        // skips the one of column 0.
        if (onePlace) columns.erase(columns.begin());
        TextTable table(columns, onePlace ? std::nullopt : std::optional<std::size_t>(0));
        for (const summaries::PeriodRow* row : block) {
          std::vector<std::string> cells;
          if (!onePlace) cells.push_back(PlaceOf(naming, row->station));
          cells.push_back(PeriodWords(row->period));
          // A missing mean gives an empty cell, which the table still pads, so that the words
          // after it stay aligned.
          cells.push_back(DecimalComma(row->mean));
          cells.push_back(RankWords(*row));
          table.Add(std::move(cells));
        }
        return table.Lines();
      });
  return text + SourceLine(naming);
}

}  // namespace explain
