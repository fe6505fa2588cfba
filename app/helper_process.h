// dagwaarde-reeks's helper programs (the picture's drawer, the fetcher) and
// what an interruption must undo: started with a pipe to or from them,
// waited for, and stopped, with the temporary output files removed, when a
// signal ends the program.
#pragma once

#include <string>
#include <vector>

// The helper program's path: beside this program in the build tree, in
// libexec once installed; never looked up on PATH. Throws
// std::runtime_error naming `job` when it is not there.
std::string HelperPath(const char* name, const char* job);

// Starts a helper with one end of a pipe as its standard input
// (helperEnd 0) or output (1); returns the other end.
int StartHelper(const std::string& path, std::vector<std::string> arguments, int helperEnd);

// Waits for the running helper; false when it failed (and said why). One
// that we stopped reading from has not failed.
bool HelperSucceeded();

// From now on SIGINT, SIGTERM and SIGHUP stop the helper, wait for it,
// remove these temporary files and end the program with 128 + the signal.
void CleanUpOnSignals(const std::vector<std::string>& temporaryPaths);
// The temporary files have been put in place: a signal leaves them.
// Call with the signals held.
void ForgetTemporaryFiles();

// Holds those signals back while alive, e.g. while outputs are put in
// place together; one that came meanwhile acts at the end.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};
