#include "parent_report.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace records {

void TellParent(const char* word) {
  const char* named = std::getenv(kReportVariable);
  if (named == nullptr || std::string(named) != std::to_string(kReportDescriptor)) return;
  const std::string line = std::string(word) + '\n';
  while (::write(kReportDescriptor, line.data(), line.size()) < 0 && errno == EINTR) {
  }
}

}  // namespace records
