// Which options belong to which mode of dagwaarde-reeks, as data: a run
// reads files, fetches KNMI's hourly data (--ophalen), scores the forecast
// (--verwachting), gives the odds of an ensemble (--kansen) or checks past
// forecasts or odds (--toets). Adding a mode is a
// row of the mode table and a column in the option table.
#pragma once

#include <string>

#include "command_line.h"

namespace plan {

enum class Mode { kFiles, kFetch, kForecast, kOdds, kCheck };

// The mode the command line asks for, its options checked against the
// tables; throws UsageProblem with the table's words for the first option
// that does not belong.
[[nodiscard]] Mode ModeOf(const cli::ParsedCommandLine& arguments);

}  // namespace plan
