// dagwaarde-reeks's options, as one table: the command line is read against
// it, and --help, the manual page and the shell completion are made from it.
#pragma once

#include <span>

#include "command_line.h"

namespace cli {

[[nodiscard]] std::span<const OptionSpec> ReeksOptions();
[[nodiscard]] const HelpPage& ReeksHelpPage();

}  // namespace cli
