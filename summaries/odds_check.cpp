/*
 * Logged odds, observed grades and climate days are collected first, in keyed maps, and the
 * reports then walk stations, variants, days and leads and look each combination up. Summary
 * averages the scores over days on which every source can be scored, while Days lists each logged
 * day with whatever scores it allows. DaysWithoutOdds and WithoutClimate report the gaps. The
 * reports reflect only what was added before the call, so all rows must go in first.
 */
#include "odds_check.h"

#include <array>
#include <cstdio>

#include "clock.h"
#include "csv_writer.h"
#include "derivation.h"

namespace summaries {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

}  // namespace

// The names stand in the order of the enum's values, which serve as the index; a new source needs
// its name at the same place.
std::string_view OddsSourceName(OddsSource source) {
  constexpr std::array<std::string_view, 3> kNames{"kansen", "klimaat", "gisteren"};
  return kNames[static_cast<std::size_t>(source)];
}

std::string MadeText(std::chrono::sys_time<std::chrono::minutes> made) {
  return care::TimeText(made, ' ');
}

// The separator must stay the same as in MadeText, or times written there can't be read back.
std::optional<std::chrono::sys_time<std::chrono::minutes>> ParseMade(std::string_view text) {
  return care::ParseTimeText(text, ' ', false);
}

OddsCheck::OddsCheck(std::vector<int> stations, std::vector<scoring::TScoreVariant> variants,
                     sys_days from, sys_days to, int leads)
    : stations_(std::move(stations)),
      variants_(std::move(variants)),
      from_(from),
      to_(to),
      leads_(leads) {}

// The lead counts calendar days from the day of issue, whatever the hour: a run of the 16th at
// 18:00 has lead 2 for the 18th. Days outside the window and leads outside 0 to leads_ - 1 are
// dropped. A later run on the same day replaces an earlier one in whichever order they are added,
// and on equal times the entry added last wins.
void OddsCheck::AddOdds(const LoggedOdds& logged) {
  const DayOdds& odds = logged.odds;
  const auto lead = (odds.date - std::chrono::floor<days>(logged.Issued())).count();
  if (odds.date < from_ || odds.date > to_ || lead < 0 || lead >= leads_) return;
  const auto key = std::tuple{odds.station, odds.variant, odds.date, static_cast<int>(lead)};
  const auto found = odds_.find(key);
  // Of two entries of one model run, the later read is the one kept.
  if (found == odds_.end() || found->second.Issued() <= logged.Issued()) {
    odds_.insert_or_assign(key, logged);
  }
}

// The score is kept as text so that Days can still show a "?". Nothing is filtered on the window,
// because Summary also looks up days before from_, as far back as leads_ days. A second row for
// the same day replaces the first.
void OddsCheck::AddObserved(const records::DayScore& row) {
  observed_[{row.station, row.variant, row.date}] = row.score;
}

void OddsCheck::AddClimate(const records::DayScore& row) { climate_.Add(row); }

const LoggedOdds* OddsCheck::OddsFor(int station, scoring::TScoreVariant variant, sys_days date,
                                     int lead) const {
  const auto found = odds_.find({station, variant, date, lead});
  return found == odds_.end() ? nullptr : &found->second;
}

// A day that was never added and a day with an ungraded score both come back as none; Days looks
// in observed_ itself to tell them apart.
std::optional<int> OddsCheck::Observed(int station, scoring::TScoreVariant variant,
                                       sys_days date) const {
  const auto found = observed_.find({station, variant, date});
  return found == observed_.end() ? std::nullopt : WholeGrade(found->second);
}

// Each station, variant and lead yields three rows, also when no day could be scored; their means
// then stay empty and `days` is 0.
std::vector<OddsSummary> OddsCheck::Summary() const {
  std::vector<OddsSummary> rows;
  for (int station : stations_) {
    for (const scoring::TScoreVariant variant : variants_) {
      for (int lead = 0; lead < leads_; ++lead) {
        std::array<OddsSummary, 3> sums{};
        std::array<double, 3> rps{};
        std::array<double, 3> brier{};
        for (sys_days date = from_; date <= to_; date += days{1}) {
          const LoggedOdds* logged = OddsFor(station, variant, date, lead);
          const std::optional<int> observed = Observed(station, variant, date);
          // The last whole day before the issue is lead + 1 days before the date: for the 18th at
          // lead 2 the odds date from the 16th, so the grade of the 15th is used.
          const std::optional<int> yesterday = Observed(station, variant, date - days{lead + 1});
          const GradeCounts* climate = climate_.Of(station, variant, date);
          // One missing piece drops the day for all three sources, which keeps their means
          // comparable. The test on Scored() also prevents a division by zero in CumulativeOf.
          if (logged == nullptr || logged->odds.grades.Scored() == 0 || !observed || !yesterday ||
              climate == nullptr) {
            continue;
          }
          // The order must follow OddsSource, since the index is cast to it below.
          const std::array<Cumulative, 3> forecasts{CumulativeOf(logged->odds.grades),
                                                    CumulativeOf(*climate),
                                                    CumulativeOf(*yesterday)};
          for (std::size_t s = 0; s < 3; ++s) {
            ++sums[s].days;
            rps[s] += RankedProbabilityScore(forecasts[s], *observed);
            brier[s] += BrierSevenOrMore(forecasts[s], *observed);
          }
        }
        for (std::size_t s = 0; s < 3; ++s) {
          OddsSummary& row = sums[s];
          row.station = station;
          row.variant = variant;
          row.lead = lead;
          row.source = static_cast<OddsSource>(s);
          if (row.days > 0) {
            row.rps = rps[s] / row.days;
            row.brier = brier[s] / row.days;
          }
        }
        // Comparing has to wait until the means of all three are filled in. The loop changes only
        // betterThanClimate, so the climate's rps stays intact while its own row is handled.
        const OddsSummary& climate = sums[static_cast<std::size_t>(OddsSource::kClimate)];
        for (OddsSummary& row : sums) {
          row.betterThanClimate = BetterThanClimate(row, climate);
          rows.push_back(row);
        }
      }
    }
  }
  return rows;
}

// No grade for "gisteren" is required here, and either score may be filled without the other. The
// mean of a column can therefore differ from the figure in Summary, which uses a stricter choice
// of days.
std::vector<OddsCheckDay> OddsCheck::Days() const {
  std::vector<OddsCheckDay> rows;
  for (int station : stations_) {
    for (const scoring::TScoreVariant variant : variants_) {
      for (sys_days date = from_; date <= to_; date += days{1}) {
        for (int lead = 0; lead < leads_; ++lead) {
          const LoggedOdds* logged = OddsFor(station, variant, date, lead);
          if (logged == nullptr) continue;
          const auto observed = observed_.find({station, variant, date});
          // The values are given by position, so they must follow the field order of OddsCheckDay.
          // The reference holds until the next emplace_back, which may move the rows.
          OddsCheckDay& day = rows.emplace_back(OddsCheckDay{
              station, variant, date, lead, logged->made, logged->run, logged->odds.grades,
              observed == observed_.end() ? std::string() : observed->second, {}, {}});
          const std::optional<int> grade = WholeGrade(day.observed);
          if (!grade) continue;
          if (day.grades.Scored() > 0) {
            day.rps = RankedProbabilityScore(CumulativeOf(day.grades), *grade);
          }
          if (const GradeCounts* climate = climate_.Of(station, variant, date)) {
            day.rpsClimate = RankedProbabilityScore(CumulativeOf(*climate), *grade);
          }
        }
      }
    }
  }
  return rows;
}

// Only the absence of an entry counts: logged odds without a single graded member are not reported
// as missing. Combinations with odds on every day are left out of the result.
std::vector<std::tuple<int, scoring::TScoreVariant, int, records::DayRuns>> OddsCheck::DaysWithoutOdds()
    const {
  std::vector<std::tuple<int, scoring::TScoreVariant, int, records::DayRuns>> missing;
  for (int station : stations_) {
    for (const scoring::TScoreVariant variant : variants_) {
      for (int lead = 0; lead < leads_; ++lead) {
        records::DayRuns runs;
        for (sys_days date = from_; date <= to_; date += days{1}) {
          if (OddsFor(station, variant, date, lead) == nullptr) runs.Add(date);
        }
        if (runs.count > 0) missing.emplace_back(station, variant, lead, runs);
      }
    }
  }
  return missing;
}

// One day with a climate is enough to leave a pair out. In a window over December and January, a
// pair with normals for January alone is not listed, though its December days drop out of Summary.
std::vector<std::pair<int, scoring::TScoreVariant>> OddsCheck::WithoutClimate() const {
  std::vector<std::pair<int, scoring::TScoreVariant>> without;
  for (int station : stations_) {
    for (const scoring::TScoreVariant variant : variants_) {
      bool any = false;
      for (sys_days date = from_; date <= to_ && !any; date += days{1}) {
        any = climate_.Of(station, variant, date) != nullptr;
      }
      if (!any) without.emplace_back(station, variant);
    }
  }
  return without;
}

// With 0.090 against 0.120 this is 100 x 30 / 120 = 25; with 0.150 it is -25, worse than the
// climate. The climate set against itself gives 0. A climate rps that rounds to 0.000 gives none,
// as it would be the divisor.
std::optional<int> BetterThanClimate(const OddsSummary& row, const OddsSummary& climate) {
  if (!row.rps || !climate.rps) return std::nullopt;
  // In thousandths, as written: 100 x (c - r) / c, halves up.
  const long long r = Thousandths(*row.rps);
  const long long c = Thousandths(*climate.rps);
  if (c == 0) return std::nullopt;
  return static_cast<int>(records::RoundHalfUp(100 * (c - r), c));
}

// Without scored days the last three fields are empty, but their commas remain.
std::string OddsCheck::Csv(const OddsSummary& row) {
  const std::optional<int> skill = row.betterThanClimate;
  return std::to_string(row.station) + ',' + std::string(records::VariantCode(row.variant)) + ',' +
         std::to_string(row.lead) + ',' + std::string(OddsSourceName(row.source)) + ',' +
         std::to_string(row.days) + ',' + (row.rps ? ThreeDecimals(*row.rps) : std::string()) +
         ',' + (row.brier ? ThreeDecimals(*row.brier) : std::string()) + ',' +
         (skill ? std::to_string(*skill) : std::string()) + '\n';
}

// The fields follow kDaysHeader, where `run` comes after the observed score and not next to
// `made`. The chance of 7 or more is taken from the counts: 5 of 8 members gives "62.5".
std::string OddsCheck::Csv(const OddsCheckDay& day) {
  const int scored = day.grades.Scored();
  const std::optional<int> median = day.grades.Median();
  int sevenOrMore = 0;
  for (int g = 7; g <= 10; ++g) sevenOrMore += day.grades.of[static_cast<std::size_t>(g - 1)];
  return std::to_string(day.station) + ',' + std::string(records::VariantCode(day.variant)) + ',' +
         records::ShownDate(day.date) + ',' + std::to_string(day.lead) + ',' + MadeText(day.made) + ',' +
         std::to_string(scored) + ',' + (median ? std::to_string(*median) : std::string()) + ',' +
         (scored > 0 ? Percentage(sevenOrMore, scored) : std::string()) + ',' + day.observed + ',' +
         (day.run ? MadeText(*day.run) : std::string()) + ',' +
         (day.rps ? ThreeDecimals(*day.rps) : std::string()) + ',' +
         (day.rpsClimate ? ThreeDecimals(*day.rpsClimate) : std::string()) + '\n';
}

}  // namespace summaries
