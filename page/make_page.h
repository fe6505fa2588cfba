// --pagina MAP: the morning page of the stations and places asked, made of
// the runs a user could make by hand (the forecast, the odds, the past 30
// days as KNMI observed them, the check of the odds in the log, and the
// country's field maps), each run as a part, its CSV read back into the
// page. The page and its pictures are put in place together, or not at
// all.
#pragma once

#include <chrono>

#include "command_line.h"

namespace page {

// Makes the page; returns the exit status. Usage errors are thrown as
// plan::UsageProblem.
int MakePage(const cli::ParsedCommandLine& arguments, std::chrono::system_clock::time_point now);

}  // namespace page
