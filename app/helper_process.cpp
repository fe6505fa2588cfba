/*
 * Runs a helper program at the other end of a pipe and makes sure an interrupted run leaves
 * neither the child nor half-made output behind. StartHelper puts the child's pid in gHelper and
 * HelperSucceeded waits for it and clears it, so one helper must be waited for before the next is
 * started. The signal handler shares that pid and the path buffers, which CleanUpOnSignals fills.
 * SignalsHeld blocks the same three signals while ForgetTemporaryFiles empties those buffers.
 */
#include "helper_process.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kMaxTemporaries = 2;

// Read by the signal handler: fixed buffers, written before it is set.
char gTemporaryPaths[kMaxTemporaries][PATH_MAX];
// Zero means there is no helper to stop or wait for.
volatile std::sig_atomic_t gHelper = 0;

// unlink, kill and waitpid are safe in a signal handler. The helper is
// waited for before its file is removed, so that it cannot make it again.
extern "C" void RemoveTemporariesAndExit(int signal) {
  if (gHelper > 0) {
    ::kill(gHelper, SIGKILL);
    ::waitpid(gHelper, nullptr, 0);
  }
  for (const char* path : gTemporaryPaths) {
    if (path[0] != '\0') ::unlink(path);
  }
  ::_exit(128 + signal);
}

sigset_t CleanedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kCleanedSignals) sigaddset(&set, signal);
  return set;
}

std::string OwnFolder() {
  char path[PATH_MAX];
  // readlink adds no terminating null, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  std::string self(path, static_cast<std::size_t>(length));
  return self.substr(0, self.rfind('/'));
}

}  // namespace

std::string HelperPath(const char* name, const char* job) {
  const std::string here = OwnFolder();
  for (const std::string& candidate :
       {here + "/" KALENDER_FROM_BIN "/" + name, here + "/" + name}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error(std::string(name) + ", dat " + job + ", is niet gevonden");
}

int StartHelper(const std::string& path, std::vector<std::string> arguments, int helperEnd) {
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int pipe[2];
  // Close-on-exec keeps our end out of the helper: one reading its standard input while holding
  // the write end would never see end of file.
  if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("kan " + path + " niet starten");
  const int childSide = helperEnd == STDIN_FILENO ? pipe[0] : pipe[1];
  const int ourSide = helperEnd == STDIN_FILENO ? pipe[1] : pipe[0];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate made by dup2 does not carry close-on-exec, so it survives into the helper.
  posix_spawn_file_actions_adddup2(&actions, childSide, helperEnd);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(childSide);
  if (spawned != 0) {
    ::close(ourSide);
    throw std::runtime_error("kan " + path + " niet starten");
  }
  gHelper = child;
  return ourSide;
}

bool HelperSucceeded() {
  // With no helper running there is nothing to have failed, so a repeated call returns true.
  if (gHelper <= 0) return true;
  int status = 0;
  while (::waitpid(gHelper, &status, 0) < 0 && errno == EINTR) {
  }
  gHelper = 0;
  return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
         (WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE);
}

void CleanUpOnSignals(const std::vector<std::string>& temporaryPaths) {
  for (std::size_t i = 0; i < kMaxTemporaries; ++i) {
    // Unused slots become empty strings, which the handler skips.
    const std::string path = i < temporaryPaths.size() ? temporaryPaths[i] : "";
    std::snprintf(gTemporaryPaths[i], sizeof gTemporaryPaths[i], "%s", path.c_str());
  }
  for (int signal : kCleanedSignals) std::signal(signal, RemoveTemporariesAndExit);
}

void ForgetTemporaryFiles() {
  for (char* path : gTemporaryPaths) path[0] = '\0';
}

SignalsHeld::SignalsHeld() {
  const sigset_t set = CleanedSignals();
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

SignalsHeld::~SignalsHeld() {
  const sigset_t set = CleanedSignals();
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}
