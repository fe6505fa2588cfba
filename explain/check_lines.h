// A check in words (--toets --uitleg): per place, variant and lead how
// often the forecast gave the grade observed and how often it was at most
// one off, beside "gisteren"; of the odds, how much better than the
// climate they were.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "day_lines.h"
#include "forecast_check.h"
#include "odds_check.h"

namespace explain {

// "0 dagen vooruit", "1 dag vooruit".
[[nodiscard]] std::string LeadWords(int lead);

// "41 % gelijk, 82 % hoogstens 1 ernaast (gisteren: 30 % en 70 %), 30
// dagen"; "geen dagen". Without `yesterday` (or its days), no gisteren.
[[nodiscard]] std::string HitWords(const summaries::CheckSummary& row,
                                   const summaries::CheckSummary* yesterday = nullptr);

// "rps 0,120, 20 % beter dan het klimaat (30 dagen)".
[[nodiscard]] std::string SkillWords(const summaries::OddsSummary& row);

// The whole texts: a title with the window, per variant a line per place
// and lead, and the source.
[[nodiscard]] std::string CheckLines(const std::vector<summaries::CheckSummary>& rows, std::chrono::sys_days from,
                                     std::chrono::sys_days to, const Naming& naming);
[[nodiscard]] std::string OddsCheckLines(const std::vector<summaries::OddsSummary>& rows,
                                         std::chrono::sys_days from, std::chrono::sys_days to,
                                         const Naming& naming);

}  // namespace explain
