/*
 * Turns the grades of an ensemble's members, or of a month's days over many years, into counts,
 * and from those derives median, shares, CSV text and forecast scores. Scores enter as text and
 * are tallied per grade; all later figures come from those tallies, so rounding waits until a
 * figure is written. Monthly normals are gathered per year first and summed only when asked for,
 * because a year counts only if enough of its days were graded. Shares need at least one graded
 * member, which callers must check first.
 */
#include "odds.h"

#include <cmath>
#include <cstdio>
#include <numeric>

#include "csv_writer.h"

namespace summaries {

// Adding `of` before dividing by twice `of` rounds halves up in whole numbers: 1 of 16 gives 2016
// / 32 = 63, so "6.3". `of` must not be 0.
std::string Percentage(int count, int of) {
  const long long tenths = (2LL * count * 1000 + of) / (2LL * of);
  return std::to_string(tenths / 10) + '.' + std::to_string(tenths % 10);
}

long long Thousandths(double value) {
  // The margin keeps a decimal half (0.0125 x 1000) from falling below .5
  // in binary.
  return std::llround(std::floor(value * 1000 + 0.5 + 1e-9));
}

std::string ThreeDecimals(double value) {
  const long long thousandths = Thousandths(value);
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", thousandths / 1000, thousandths % 1000);
  return text;
}

// The length test keeps out "0", "07", "?" and an empty score; "10" is the one longer text
// accepted.
std::optional<int> WholeGrade(std::string_view score) {
  if (score.size() == 1 && score[0] >= '1' && score[0] <= '9') return score[0] - '0';
  if (score == "10") return 10;
  return std::nullopt;
}

void GradeCounts::Add(std::string_view score) {
  ++members;
  // An ungraded member still raises `members`, so that total can exceed Scored().
  if (const auto grade = WholeGrade(score)) ++of[static_cast<std::size_t>(*grade - 1)];
}

int GradeCounts::Scored() const { return std::accumulate(of.begin(), of.end(), 0); }

std::optional<int> GradeCounts::Lowest() const {
  for (int g = 1; g <= 10; ++g) {
    if (of[static_cast<std::size_t>(g - 1)] > 0) return g;
  }
  return std::nullopt;
}

std::optional<int> GradeCounts::Highest() const {
  for (int g = 10; g >= 1; --g) {
    if (of[static_cast<std::size_t>(g - 1)] > 0) return g;
  }
  return std::nullopt;
}

std::optional<int> GradeCounts::Median() const {
  const int scored = Scored();
  int atMost = 0;
  // Without the `scored > 0` test, an empty tally would return 1, since 0 >= 0.
  for (int g = 1; g <= 10 && scored > 0; ++g) {
    atMost += of[static_cast<std::size_t>(g - 1)];
    // With an even count the lower middle grade wins: for 5, 5, 8, 8 the test holds at 5, as 2 * 2
    // >= 4.
    if (2 * atMost >= scored) return g;
  }
  return std::nullopt;
}

// A `k` of 0 gives 0, which InBand needs for a band that starts at 1.
int GradeCounts::AtMost(int k) const {
  int atMost = 0;
  for (int g = 1; g <= k; ++g) atMost += of[static_cast<std::size_t>(g - 1)];
  return atMost;
}

double GradeCounts::ShareAtMost(int k) const { return static_cast<double>(AtMost(k)) / Scored(); }

double GradeCounts::ShareAtLeast(int k) const { return k <= 1 ? 1.0 : 1.0 - ShareAtMost(k - 1); }

namespace {

unsigned MonthOf(std::chrono::sys_days date) {
  return static_cast<unsigned>(std::chrono::year_month_day{date}.month());
}

}  // namespace

void MonthNormals::Add(const records::DayScore& row) {
  const std::chrono::year_month_day day{row.date};
  if (day.year() < kClimateFirst || day.year() > kClimateLast) return;
  Month& month = months_[{row.station, row.variant, static_cast<unsigned>(day.month())}];
  month.years[static_cast<int>(day.year())].Add(row.score);
  // Marks the cached sum stale, so the next lookup counts this day too.
  month.summed = false;
}

// Sums on first use after an Add; `months_` is mutable, so even a const lookup may write.
const MonthNormals::Month* MonthNormals::Summed(const Key& key) const {
  const auto found = months_.find(key);
  if (found == months_.end()) return nullptr;
  Month& month = found->second;
  if (!month.summed) {
    month.counted = 0;
    month.normal = {};
    for (const auto& [year, days] : month.years) {
      const std::chrono::year_month_day_last last{std::chrono::year{year} / std::chrono::month{std::get<2>(key)} /
                                                  std::chrono::last};
      const auto length = static_cast<int>(static_cast<unsigned>(last.day()));
      // The calendar sets the length, so absent days count as lacking just like "?" days: a June
      // needs 25 graded days, a leap February 24.
      if (days.Scored() < length - kMostDaysLacking) continue;
      ++month.counted;
      month.normal.members += days.members;
      for (std::size_t g = 0; g < days.of.size(); ++g) month.normal.of[g] += days.of[g];
    }
    month.summed = true;
  }
  return &month;
}

const GradeCounts* MonthNormals::Of(int station, scoring::TScoreVariant variant,
                                    std::chrono::sys_days date) const {
  const Month* month = Summed({station, variant, MonthOf(date)});
  // A normal returned here has graded days in at least 24 years, so OddsCsv can divide by its
  // Scored().
  return month == nullptr || month->counted < kNormalYearsNeeded ? nullptr : &month->normal;
}

int MonthNormals::Years(int station, scoring::TScoreVariant variant, std::chrono::sys_days date) const {
  const Month* month = Summed({station, variant, MonthOf(date)});
  return month == nullptr ? 0 : month->counted;
}

int InBand(const GradeCounts& grades, const GradeBand& band) {
  return grades.AtMost(band.to) - grades.AtMost(band.from - 1);
}

std::string OddsCsv(const DayOdds& odds, const GradeCounts* normal, std::optional<int> normalYears) {
  const GradeCounts& grades = odds.grades;
  const int scored = grades.Scored();
  std::string line = std::to_string(odds.station) + ',' + records::ShownDate(odds.date) + ',' +
                     std::string(records::VariantCode(odds.variant)) + ',' + std::to_string(grades.members) +
                     ',' + std::to_string(scored);
  for (const std::optional<int> grade : {grades.Lowest(), grades.Median(), grades.Highest()}) {
    line += ',' + (grade ? std::to_string(*grade) : std::string());
  }
  // Each share is rounded by itself, so the ten need not add up to 100.0: three equal thirds give
  // 33.3 each.
  for (const int count : grades.of)
    line += ',' + (scored > 0 ? Percentage(count, scored) : std::string());
  for (const GradeBand& band : kGradeBands)
    line += ',' + (scored > 0 ? Percentage(InBand(grades, band), scored) : std::string());
  for (const GradeBand& band : kGradeBands)
    line += ',' + (normal != nullptr ? Percentage(InBand(*normal, band), normal->Scored()) : std::string());
  line += ',' + (normalYears ? std::to_string(*normalYears) : std::string());
  return line + '\n';
}

Cumulative CumulativeOf(const GradeCounts& grades) {
  Cumulative shares{};
  for (int k = 1; k <= 10; ++k) shares[static_cast<std::size_t>(k - 1)] = grades.ShareAtMost(k);
  return shares;
}

Cumulative CumulativeOf(int grade) {
  Cumulative shares{};
  for (int k = 1; k <= 10; ++k) shares[static_cast<std::size_t>(k - 1)] = grade <= k ? 1.0 : 0.0;
  return shares;
}

double RankedProbabilityScore(const Cumulative& forecast, int observed) {
  double sum = 0;
  // Grade 10 is left out because both cumulative shares are 1 there. A sure 7 against an observed
  // 5 differs at k = 5 and 6, giving 2/9.
  for (int k = 1; k <= 9; ++k) {
    const double difference =
        forecast[static_cast<std::size_t>(k - 1)] - (observed <= k ? 1.0 : 0.0);
    sum += difference * difference;
  }
  return sum / 9;
}

double BrierSevenOrMore(const Cumulative& forecast, int observed) {
  const double chance = 1.0 - forecast[5];  // 1 - F_6
  const double difference = chance - (observed >= 7 ? 1.0 : 0.0);
  return difference * difference;
}

}  // namespace summaries
