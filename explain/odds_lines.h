// The odds in words (--kansen --uitleg): per place and day the grade most
// members gave, from the lowest to the highest, and the chance of 7 or
// higher beside the month's normal ("kans op 7 of hoger 44 %, normaal
// 64 %").
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "day_lines.h"
#include "odds.h"

namespace explain {

// The month's normal of a day's odds; none when it could not be had.
using NormalOf = std::function<const summaries::GradeCounts*(const summaries::DayOdds&)>;

// The grade most graded members gave; of equals the one nearest the
// median, the lower of two as near. None when no member was graded.
[[nodiscard]] std::optional<int> MostLikely(const summaries::GradeCounts& grades);

// The words of one day after its date and place.
[[nodiscard]] std::string OddsWords(const summaries::DayOdds& odds, const summaries::GradeCounts* normal);

// The whole text: a title, per variant a block of lines by place and
// date, and the source.
[[nodiscard]] std::string OddsLines(const std::vector<summaries::DayOdds>& odds, const NormalOf& normal,
                                    const Naming& naming);

}  // namespace explain
