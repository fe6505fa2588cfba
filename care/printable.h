// Text for a terminal: names from the command line or the disk may hold
// control characters (an escape sequence in a file name), which are shown
// as \n, \t, \r or \xNN instead of reaching the terminal raw.
#pragma once

#include <string>
#include <string_view>

namespace care {

[[nodiscard]] std::string Printable(std::string_view text);

// Text as UTF-8: valid UTF-8 as it is, anything else read as Latin-1, the
// encoding of KNMI's files ("Hoek van Holland" as is, "Vlieland\xe9" as
// "Vlielandé").
[[nodiscard]] std::string Utf8Text(std::string_view text);

}  // namespace care
