/*
 * Folds a stream of day scores into running sums and turns those into ranked, printable rows.
 * Add() finds a day's period with PeriodOf() and updates the sums kept under station, variant and
 * the period's first day. Rows() walks these sums in key order, rebuilds each period from its
 * first day and ranks one station and variant at a time. It leaves the sums unchanged, so more
 * days may be added afterwards. Csv() formats a single finished row.
 */
#include "overview.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "csv_writer.h"

namespace summaries {
namespace {

using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// The meteorological seasons, by the month they start in; a winter is
// named by the year of its January.
constexpr std::array<std::string_view, 4> kSeasons{"winter", "lente", "zomer", "herfst"};

// Holds for 0 to 99 only; a larger value would give a first character that is no digit.
std::string TwoDigits(unsigned value) {
  return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// sum / count to one decimal (or two), halves up: "7.4", "7.45".
std::string Mean(std::int64_t sum, int count, int decimals = 1) {
  const std::int64_t scale = decimals == 1 ? 10 : 100;
  // Adding half the divisor before the integer division rounds halves up: 149 over 20 days gives
  // 3000 / 40 = 75, so "7.5". The count must be above zero.
  const std::int64_t parts = (sum * scale * 2 + count) / (2 * count);
  const std::string fraction = std::to_string(parts % scale);
  // The padding keeps a leading zero of the fraction: 705 hundredths leave "5", written as "7.05".
  return std::to_string(parts / scale) + '.' +
         std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
}

}  // namespace

std::optional<PeriodKind> PeriodKindNamed(std::string_view name) {
  if (name == "jaar") return PeriodKind::kYear;
  if (name == "seizoen") return PeriodKind::kSeason;
  if (name == "maand") return PeriodKind::kMonth;
  return std::nullopt;
}

PeriodOverview::PeriodOverview(PeriodKind kind) : kind_(kind) {}

PeriodOverview::Period PeriodOverview::PeriodOf(sys_days date) const {
  const year_month_day ymd{date};
  const int y = static_cast<int>(ymd.year());
  const unsigned m = static_cast<unsigned>(ymd.month());
  switch (kind_) {
    case PeriodKind::kYear:
      return {sys_days{ymd.year() / 1 / 1}, sys_days{ymd.year() / 12 / 31}, std::to_string(y), 0};
    case PeriodKind::kMonth:
      return {sys_days{ymd.year() / ymd.month() / 1},
              sys_days{ymd.year() / ymd.month() / std::chrono::last},
              std::to_string(y) + '-' + TwoDigits(m), static_cast<int>(m)};
    case PeriodKind::kSeason:
      break;
  }
  const int season = static_cast<int>(m % 12 / 3);  // Dec-Feb 0, Mar-May 1, ...
  // December belongs to the next year's winter: 2024-12-10 gives "2025-winter", from 2024-12-01 to
  // 2025-02-28.
  const int named = m == 12 ? y + 1 : y;
  const year_month_day start = season == 0 ? year{named - 1} / 12 / 1
                                           : year{named} / month{static_cast<unsigned>(season * 3)} / 1;
  const sys_days first{start};
  const sys_days last = sys_days{year_month_day{first} + std::chrono::months{3}} - days{1};
  return {first, last, std::to_string(named) + '-' + std::string(kSeasons[static_cast<std::size_t>(season)]),
          season};
}

void PeriodOverview::Add(const records::DayScore& row) {
  Sums& sums = sums_[{row.station, static_cast<int>(row.variant), PeriodOf(row.date).first}];
  // Counted before the score is looked at, so a day without a usable score still helps to make its
  // period complete.
  ++sums.days;
  int score = 0;
  const auto [end, error] =
      std::from_chars(row.score.data(), row.score.data() + row.score.size(), score);
  // The whole text must be a number: "7x" stops the parse early and is not scored.
  if (row.score.empty() || error != std::errc{} || end != row.score.data() + row.score.size() ||
      score < 1 || score > 10) {
    return;
  }
  sums.total += score;
  ++sums.scored;
  sums.fine += score >= 8 ? 1 : 0;
  sums.poor += score <= 3 ? 1 : 0;
}

std::vector<PeriodRow> PeriodOverview::Rows() const {
  std::vector<PeriodRow> rows;
  struct Rankable {
    std::size_t row;
    int slot;
    std::int64_t total;
    int scored;
  };
  std::vector<Rankable> rankable;
  const auto rank = [&] {
    // Exact means compared as fractions; equal means share the better place.
    for (Rankable& a : rankable) {
      int better = 0;
      int peers = 0;
      for (const Rankable& b : rankable) {
        if (b.slot != a.slot) continue;
        ++peers;
        // Cross-multiplying avoids rounding: 15/2 beats 22/3 because 45 > 44. Two equal leaders
        // both get rank 1, and the next gets 3.
        if (b.total * a.scored > a.total * b.scored) ++better;
      }
      rows[a.row].rank = better + 1;
      rows[a.row].ranked = peers;
    }
    // A mean that reads as another's of a different rank gets its second
    // decimal, as the picture shows it.
    for (const Rankable& a : rankable) {
      for (const Rankable& b : rankable) {
        // Compares means computed afresh, since a row's own mean may already have been replaced in
        // this loop. 223/30 and 221/30 both read "7.4" and become "7.43" and "7.37".
        if (b.slot == a.slot && rows[b.row].rank != rows[a.row].rank &&
            Mean(b.total, b.scored) == Mean(a.total, a.scored)) {
          rows[a.row].mean = rows[a.row].preciseMean;
        }
      }
    }
    rankable.clear();
  };
  std::optional<std::pair<int, int>> group;
  for (const auto& [key, sums] : sums_) {
    const auto& [station, variant, first] = key;
    if (group != std::pair{station, variant}) {
      // The key order keeps a group's periods together, so a new group means the previous one is
      // complete and can be ranked.
      rank();
      group = std::pair{station, variant};
    }
    const Period period = PeriodOf(first);
    PeriodRow row;
    row.station = station;
    row.variant = static_cast<scoring::TScoreVariant>(variant);
    row.period = period.name;
    row.days = sums.days;
    row.scored = sums.scored;
    row.mean = sums.scored > 0 ? Mean(sums.total, sums.scored) : "";
    row.preciseMean = sums.scored > 0 ? Mean(sums.total, sums.scored, 2) : "";
    row.fine = sums.fine;
    row.poor = sums.poor;
    const int length = static_cast<int>((period.last - period.first).count()) + 1;
    // A June of 30 rows needs 27 scored days; 26 leave its rank empty. This also keeps zero counts
    // out of the ranking's divisions.
    if (sums.days == length && sums.scored * 100 >= kCompletePercent * length) {
      // Holds the index the row is about to get, which stays valid when the vector grows.
      rankable.push_back({rows.size(), period.slot, sums.total, sums.scored});
    }
    rows.push_back(std::move(row));
  }
  // No later key closes the last group, so it is ranked here.
  rank();
  return rows;
}

std::string PeriodOverview::Csv(const PeriodRow& row) {
  const auto optional = [](const std::optional<int>& value) {
    return value ? std::to_string(*value) : std::string();
  };
  return std::to_string(row.station) + ',' + std::string(records::VariantCode(row.variant)) + ',' +
         row.period + ',' + std::to_string(row.days) + ',' + std::to_string(row.scored) + ',' +
         row.mean + ',' + std::to_string(row.fine) + ',' + std::to_string(row.poor) + ',' +
         optional(row.rank) + ',' + optional(row.ranked) + '\n';
}

}  // namespace summaries
