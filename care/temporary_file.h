// A temporary file without a name, in the folder TMPDIR names (else /tmp):
// it is gone as soon as it is closed, whatever ends the program.
#pragma once

#include <cstdio>

namespace care {

// Opens a new, empty, unnamed file for reading and writing; nullptr with
// errno set when it cannot be made.
[[nodiscard]] std::FILE* UnnamedTemporaryFile();

}  // namespace care
