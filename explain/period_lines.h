// An overview's periods in words (--overzicht --uitleg): per place and
// period its mean and its rank among the periods of its kind ("zomer 2024
// 6,4  de 12e van de 74 zomers").
#pragma once

#include <string>
#include <vector>

#include "day_lines.h"
#include "overview.h"

namespace explain {

// "2024", "zomer 2024", "winter 2024/25", "juni 2024".
[[nodiscard]] std::string PeriodWords(const std::string& period);

// "de 12e van de 74 zomers", "de beste van de 74 jaren"; a period without
// a rank or a mean says why.
[[nodiscard]] std::string RankWords(const summaries::PeriodRow& row);

// The whole text: a title, per variant the periods by place and time, and
// the source.
[[nodiscard]] std::string PeriodLines(const std::vector<summaries::PeriodRow>& rows, const Naming& naming);

}  // namespace explain
