// What a signal that ends the program must undo: the temporary files it
// has made are removed and the helper program it runs is stopped and
// waited for; then the program ends by that same signal, so that its
// parent sees the usual status (a shell's 128 + the signal). A closed pipe
// (SIGPIPE, a reader such as `head` gone) ends it the same quiet way.
//
// The tables are fixed, so that the signal handler reads them safely.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace care {

// Every signal whose default action ends the program and that the program
// can catch: SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1,
// SIGUSR2, SIGIO, SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPWR
// and the real-time signals. The program's own faults (SIGSEGV, SIGABRT,
// ...) are left to their default action and the sanitizers. A SIGXFSZ for
// the program's own write past the file-size limit is no ending: that
// write fails with EFBIG instead.
void CleanUpOnSignals();

// A temporary file (or empty folder) a signal must remove until it is
// forgotten; returns its slot. The table holds 16; a path beyond them is not removed.
[[nodiscard]] int RememberTemporary(const std::string& path);
void ForgetTemporary(int slot);

// The helper program a signal must stop (SIGTERM, then waited for); 0 for
// none.
void SetHelperToStop(pid_t helper);

// Holds those signals back in this thread while alive, e.g. while a
// temporary file is made or outputs are put in place together; one that
// came meanwhile acts at the end.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// While alive, a write past the file-size limit (ulimit -f) fails with
// EFBIG, to be handled like a full disk, instead of ending the program by
// SIGXFSZ before it can undo a half-done write. For short writes only: a
// SIGXFSZ sent meanwhile from outside is lost.
class FileSizeLimitAsError {
 public:
  FileSizeLimitAsError();
  ~FileSizeLimitAsError();
  FileSizeLimitAsError(const FileSizeLimitAsError&) = delete;
  FileSizeLimitAsError& operator=(const FileSizeLimitAsError&) = delete;

 private:
  struct sigaction before_ {};
};

// For a helper program: it ends (SIGTERM) when the program that started it
// ends, whatever ended that.
void EndWithParent();

}  // namespace care
