// dagwaarde-reeks's helper programs (the picture's drawer, the fetcher):
// started with a pipe to or from them, waited for, and every way they can
// end told. A signal that ends dagwaarde-reeks stops the running helper
// (records/signal_cleanup.h).
#pragma once

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace run {

// A helper that failed: what() is the line still to be shown, empty when
// the helper said why itself. `needsConfirmation`: the fetcher stopped
// before asking more than the user confirmed (exit status 2).
class HelperFailed : public std::runtime_error {
 public:
  explicit HelperFailed(const std::string& what, bool needsConfirmation = false)
      : std::runtime_error(what), needsConfirmation_(needsConfirmation) {}
  [[nodiscard]] bool NeedsConfirmation() const { return needsConfirmation_; }

 private:
  bool needsConfirmation_;
};

// The helper program's path: beside this program in the build tree, in
// libexec once installed; never looked up on PATH. Throws
// std::runtime_error naming `job` when it is not there.
std::string HelperPath(const char* name, const char* job);

// Starts a helper with one end of a pipe as its standard input
// (helperEnd 0) or output (1); returns the other end.
int StartHelper(const std::string& path, std::vector<std::string> arguments, int helperEnd);

// How the running helper ended. A helper that fails says why, tells us so
// through its report pipe (records/parent_report.h) and exits with status
// 1 (or care::kExitNeedsConfirmation); one that we stopped reading from has
// not failed. Any other end (a signal, another status, a status without
// the word) is `unsaid`: a line naming the helper and what ended it, for
// the caller to show.
struct HelperEnd {
  bool succeeded = true;
  std::string unsaid;
  bool needsConfirmation = false;
  // The words it said through its report pipe (records/parent_report.h).
  std::set<std::string> words;
};
[[nodiscard]] HelperEnd WaitForHelper();

// While alive, a helper that went away while this thread writes to it
// makes the write fail (EPIPE) instead of ending the program by SIGPIPE.
class HelperPipeGuard {
 public:
  HelperPipeGuard();
  ~HelperPipeGuard();
  HelperPipeGuard(const HelperPipeGuard&) = delete;
  HelperPipeGuard& operator=(const HelperPipeGuard&) = delete;
};

}  // namespace run
