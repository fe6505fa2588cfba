// What every source of a run hands on, whichever it is: each scored day
// with where it comes from, and the odds read from the log. The sources
// (reeks_sources) and the parts they are built of (reeks_check, reeks_odds)
// share these; the parts need nothing else of the sources.
#pragma once

#include <functional>
#include <optional>

#include "odds_check.h"
#include "series.h"

namespace run {

// Where a scored day comes from besides its station: an observed day has
// none of these; a past forecast has its lead (vooruit), an ensemble's day
// its member; `climate` marks a day of the climate's years.
struct DayOrigin {
  std::optional<int> lead;
  std::optional<int> member;
  bool climate = false;

  static DayOrigin Lead(int lead) { return {lead, std::nullopt, false}; }
  static DayOrigin Member(int member) { return {std::nullopt, member, false}; }
  static DayOrigin Climate() { return {std::nullopt, std::nullopt, true}; }
};

// A scored day, and where it comes from.
using ScoredDaySink = std::function<void(const records::DayScore&, const DayOrigin&)>;
// Odds read from the log.
using OddsSink = std::function<void(const summaries::LoggedOdds&)>;

}  // namespace run
