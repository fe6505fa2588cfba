#include "terminal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

bool SameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return ::isatty(a) == 1 && ::isatty(b) == 1 && ::fstat(a, &first) == 0 &&
         ::fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

}  // namespace

Terminal::Terminal()
    : shown_(::isatty(STDERR_FILENO) == 1 && !SameTerminal(STDOUT_FILENO, STDERR_FILENO)) {}

void Terminal::Say(const std::string& text) {
  ClearProgress();
  std::fprintf(stderr, "dagwaarde-reeks: %s\n", text.c_str());
}

void Terminal::Progress(std::optional<double> share) {
  if (!shown_ || !share) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < std::chrono::seconds{1} || now - last_ < std::chrono::milliseconds{200}) {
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
