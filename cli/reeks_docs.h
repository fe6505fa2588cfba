// The manual page's option list and the bash completion, made from the
// table of options, so that they say what --help says.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "command_line.h"

namespace cli {

// The options as roff: a tagged paragraph (.TP) per option.
[[nodiscard]] std::string ManPageOptions(std::span<const OptionSpec> options);

// `page` with its line "@OPTIES@" replaced by ManPageOptions().
[[nodiscard]] std::string ManPage(std::string_view page, std::span<const OptionSpec> options);

// A bash completion script for `program`: its options, the values of an
// option with fixed words, station numbers and names (asked of the program
// itself, `program --stations`), and .zip and .txt files.
[[nodiscard]] std::string BashCompletion(std::string_view program,
                                         std::span<const OptionSpec> options);

}  // namespace cli
