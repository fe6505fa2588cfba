// Text for a terminal: names from the command line or the disk may hold
// control characters (an escape sequence in a file name), which are shown
// as \n, \t, \r or \xNN instead of reaching the terminal raw.
#pragma once

#include <string>
#include <string_view>

namespace care {

[[nodiscard]] std::string Printable(std::string_view text);

}  // namespace care
