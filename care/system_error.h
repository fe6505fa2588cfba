// The system's error codes in Dutch, like every other text of the program:
// strerror's texts follow the locale, and are English on most machines.
#pragma once

#include <string>

namespace care {

// "bestand of map bestaat niet" for ENOENT; strerror's text for a code
// without a Dutch text here.
[[nodiscard]] std::string SystemErrorText(int error);

}  // namespace care
