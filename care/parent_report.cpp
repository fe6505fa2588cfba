/*
 * Writes one newline-ended word to a parent's pipe, once the environment and the descriptor's type
 * both point to one.
 */
#include "parent_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace care {

void TellParent(const std::string& word) {
  const char* named = std::getenv(kReportVariable);
  if (named == nullptr || std::string(named) != std::to_string(kReportDescriptor)) return;
  struct stat status {};
  if (::fstat(kReportDescriptor, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
  const std::string line = word + '\n';
  // Only an interruption is retried; other failures pass silently.
  while (::write(kReportDescriptor, line.data(), line.size()) < 0 && errno == EINTR) {
  }
}

}  // namespace care
