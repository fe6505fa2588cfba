// The data files installed beside the programs (share/dagwaarde): the map's
// country, the towns. Found from the running program's own place, and read
// only as regular files of a sane size, so that a FIFO or a device put in
// their place never makes a run wait.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace geo {

// <prefix>/share/dagwaarde/<name> beside an installed program (also from
// <prefix>/libexec/dagwaarde/), share/dagwaarde/<name> in the build tree.
[[nodiscard]] std::string DataPath(std::string_view name);

// The file's bytes when it is a regular file of at most `largest` bytes;
// else empty, with `why` saying what it is ("ontbreekt of is niet te
// lezen", "is geen gewoon bestand", "is te groot").
[[nodiscard]] std::string ReadDataFile(const std::string& path, std::size_t largest, std::string& why);

}  // namespace geo
