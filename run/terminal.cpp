#include "terminal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "printable.h"

namespace run {

namespace {

bool SameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return ::isatty(a) == 1 && ::isatty(b) == 1 && ::fstat(a, &first) == 0 &&
         ::fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

// For testing only: DAGWAARDE_VOORTGANG_NA sets the seconds before the
// progress line appears (default 1).
std::chrono::steady_clock::duration Delay() {
  const char* seconds = std::getenv("DAGWAARDE_VOORTGANG_NA");
  if (seconds == nullptr) return std::chrono::seconds{1};
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::atof(seconds)));
}

}  // namespace

Terminal::Terminal()
    : shown_(::isatty(STDERR_FILENO) == 1 && !SameTerminal(STDOUT_FILENO, STDERR_FILENO)),
      delay_(Delay()) {}

void Terminal::Say(const std::string& text) {
  ClearProgress();
  std::fprintf(stderr, "dagwaarde-reeks: %s\n", care::Printable(text).c_str());
}

void Terminal::Progress(std::optional<double> share) {
  if (!shown_ || !share) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < delay_ || now - last_ < std::chrono::milliseconds{200}) {
    return;
  }
  last_ = now;
  printed_ = true;
  std::fprintf(stderr, "\rdagwaarde-reeks: %3.0f%% gelezen", *share * 100);
  std::fflush(stderr);
}

void Terminal::ClearProgress() {
  if (!printed_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  printed_ = false;
}

}  // namespace run
