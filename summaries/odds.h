// The grade as odds: how the members of an ensemble graded a day, and how
// good such odds were against the grade observed. The figures are plain
// counts and exact shares; rounding happens only where a figure is
// written.
#pragma once

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "series.h"
#include "variant.h"

namespace summaries {

// `count` of `of` as a percentage with one decimal, halves up: "62.5".
[[nodiscard]] std::string Percentage(int count, int of);

// A value with three decimals, halves up: "0.125" (for scores of 0 and
// more); and the same in thousandths: 125.
[[nodiscard]] std::string ThreeDecimals(double value);
[[nodiscard]] long long Thousandths(double value);

// A day row's score as a whole grade 1 to 10; none for "?" or no score.
[[nodiscard]] std::optional<int> WholeGrade(std::string_view score);

// How the members graded one day in one variant.
struct GradeCounts {
  int members = 0;           // leden: every member of the answer
  std::array<int, 10> of{};  // of[g - 1]: the members with grade g

  // Counts a member with its day row's score.
  void Add(std::string_view score);
  // gescoord: the members with a whole grade.
  [[nodiscard]] int Scored() const;
  [[nodiscard]] std::optional<int> Lowest() const;
  [[nodiscard]] std::optional<int> Highest() const;
  // The smallest grade g for which at least half of the graded members have
  // g or less.
  [[nodiscard]] std::optional<int> Median() const;
  // The graded members with grade k or less.
  [[nodiscard]] int AtMost(int k) const;
  // The exact share of graded members with grade k or less (k 1 to 10).
  [[nodiscard]] double ShareAtMost(int k) const;
  // The exact share with grade k or more.
  [[nodiscard]] double ShareAtLeast(int k) const;
};

// The odds of one day at one station in one variant.
struct DayOdds {
  int station = 0;
  std::chrono::sys_days date;
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  GradeCounts grades;
};

// The years of the month's normal (and of the climate that --toets
// --kansen scores beside the odds).
inline constexpr std::chrono::year kClimateFirst{1991};
inline constexpr std::chrono::year kClimateLast{2020};

// WMO's guidelines on the calculation of climate normals (WMO-No. 1203): a
// normal of thirty years is computed only from at least 80 % of them, 24;
// a year counts for a month when at most 5 of the month's days lack their
// value (the daily part of WMO's "3/5" rule).
inline constexpr int kNormalYearsNeeded = 24;
inline constexpr int kMostDaysLacking = 5;

// The month's normal: per station, variant and calendar month, how the days
// of 1991 t/m 2020 graded, of the years that count.
class MonthNormals {
 public:
  // A day of the normal's years; others are passed over.
  void Add(const records::DayScore& row);
  // The normal of `date`'s month; none with fewer than kNormalYearsNeeded
  // years that count.
  [[nodiscard]] const GradeCounts* Of(int station, scoring::TScoreVariant variant,
                                      std::chrono::sys_days date) const;
  // How many of the thirty years count for `date`'s month, 0 to 30.
  [[nodiscard]] int Years(int station, scoring::TScoreVariant variant, std::chrono::sys_days date) const;

 private:
  using Key = std::tuple<int, scoring::TScoreVariant, unsigned>;
  struct Month {
    std::map<int, GradeCounts> years;  // by year: its days, graded or not
    int counted = 0;                   // the years that count
    GradeCounts normal;                // their days together
    bool summed = false;
  };
  const Month* Summed(const Key& key) const;

  mutable std::map<Key, Month> months_;
};

// The grades whose odds are written apart, as --overzicht names them: 7 or
// higher, 8 or higher (mooi), 3 or lower (slecht).
struct GradeBand {
  std::string_view name;  // "7_of_hoger"
  int from;
  int to;
};
inline constexpr std::array<GradeBand, 3> kGradeBands{
    GradeBand{"7_of_hoger", 7, 10}, GradeBand{"8_of_hoger", 8, 10}, GradeBand{"3_of_lager", 1, 3}};

inline constexpr std::string_view kOddsHeader =
    "station,datum,versie,leden,gescoord,laagste,mediaan,hoogste,kans_1,kans_2,kans_3,kans_4,"
    "kans_5,kans_6,kans_7,kans_8,kans_9,kans_10,kans_7_of_hoger,kans_8_of_hoger,kans_3_of_lager,"
    "normaal_7_of_hoger,normaal_8_of_hoger,normaal_3_of_lager,normaal_jaren";

// The members (or days) of `grades` within the band.
[[nodiscard]] int InBand(const GradeCounts& grades, const GradeBand& band);

// The CSV line of a day's odds, with its newline: the grades and shares
// empty when no member was graded, the normal's shares empty without
// `normal`, and the years of the normal's period that count (empty: the
// normal's days could not be had).
[[nodiscard]] std::string OddsCsv(const DayOdds& odds, const GradeCounts* normal,
                                  std::optional<int> normalYears);

// The cumulative shares a forecast gives: at[k - 1] is the chance of grade
// k or less.
using Cumulative = std::array<double, 10>;

[[nodiscard]] Cumulative CumulativeOf(const GradeCounts& grades);
// All weight on one grade.
[[nodiscard]] Cumulative CumulativeOf(int grade);

// The ranked probability score of a forecast for the grade observed:
// (1/9) x the sum over k = 1 to 9 of (F_k - O_k)^2, O_k 1 when the grade is
// k or less. 0 is a sure forecast that came true, 1 a sure one that was as
// wrong as can be.
[[nodiscard]] double RankedProbabilityScore(const Cumulative& forecast, int observed);

// The Brier score of the chance of 7 or more: (p - o)^2.
[[nodiscard]] double BrierSevenOrMore(const Cumulative& forecast, int observed);

}  // namespace summaries
