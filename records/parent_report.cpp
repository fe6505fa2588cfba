/*
 * Writes one byte to descriptor 3, but only when the environment variable holds exactly "3",
 * retrying after a signal interrupts.
 */
#include "parent_report.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace records {

void TellParentReasonSaid() {
  const char* named = std::getenv(kReportVariable);
  if (named == nullptr || std::string(named) != std::to_string(kReportDescriptor)) return;
  const char said = 'x';
  while (::write(kReportDescriptor, &said, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace records
