#include "helper_process.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>
#include <stdexcept>
#include <string_view>

#include "parent_report.h"
#include "signal_cleanup.h"

namespace run {

namespace {

pid_t gHelper = 0;
std::string gHelperName;
int gReport = -1;  // our end of the helper's pipe for "I said why"

// The words the helper said in its report pipe, one a line.
std::set<std::string> ReportedWords() {
  std::set<std::string> words;
  if (gReport < 0) return words;
  std::string text;
  char block[512];
  while (text.size() < 4096) {
    const ssize_t got = ::read(gReport, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  ::close(gReport);
  gReport = -1;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    words.insert(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// This program's environment, with the helper's report pipe named.
std::vector<std::string> HelperEnvironment() {
  std::vector<std::string> environment;
  const std::string named = std::string(care::kReportVariable) + "=";
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (!std::string_view(*variable).starts_with(named)) environment.emplace_back(*variable);
  }
  environment.push_back(named + std::to_string(care::kReportDescriptor));
  return environment;
}

std::string OwnFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  std::string self(path, static_cast<std::size_t>(length));
  return self.substr(0, self.rfind('/'));
}

// "SIGKILL", or the number where the system has no name for it.
std::string SignalName(int signal) {
  const char* name = ::sigabbrev_np(signal);
  return name != nullptr ? std::string("SIG") + name : "signaal " + std::to_string(signal);
}

}  // namespace

std::string HelperPath(const char* name, const char* job) {
  const std::string here = OwnFolder();
  for (const std::string& candidate :
       {here + "/" HELPER_FROM_BIN "/" + name, here + "/" + name}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error(std::string(name) + ", dat " + job + ", is niet gevonden");
}

int StartHelper(const std::string& path, std::vector<std::string> arguments, int helperEnd) {
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string name = path.substr(path.rfind('/') + 1);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("kan " + name + " niet starten");
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ::close(pipe[0]);
    ::close(pipe[1]);
    throw std::runtime_error("kan " + name + " niet starten");
  }
  const int childSide = helperEnd == STDIN_FILENO ? pipe[0] : pipe[1];
  const int ourSide = helperEnd == STDIN_FILENO ? pipe[1] : pipe[0];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, childSide, helperEnd);
  posix_spawn_file_actions_adddup2(&actions, report[1], care::kReportDescriptor);
  std::vector<std::string> environment = HelperEnvironment();
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  // The helper starts with the usual signal actions and none held.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  int spawned = 0;
  {
    // Known to the signal handler from the moment it runs.
    const care::SignalsHeld held;
    spawned = ::posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), envp.data());
    if (spawned == 0) care::SetHelperToStop(child);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(childSide);
  ::close(report[1]);
  if (spawned != 0) {
    ::close(ourSide);
    ::close(report[0]);
    throw std::runtime_error("kan " + name + " niet starten");
  }
  gReport = report[0];
  gHelper = child;
  gHelperName = name;
  return ourSide;
}

HelperEnd WaitForHelper() {
  if (gHelper <= 0) return {};
  int status = 0;
  while (::waitpid(gHelper, &status, 0) < 0 && errno == EINTR) {
  }
  {
    const care::SignalsHeld held;
    care::SetHelperToStop(0);
    gHelper = 0;
  }
  HelperEnd end;
  end.words = ReportedWords();
  const bool said = end.words.count(care::kReasonSaid) > 0;
  end.succeeded = false;
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    end.succeeded = code == 0;
    end.needsConfirmation = said && code == care::kExitNeedsConfirmation;
    if (code != 0 && !(said && (code == 1 || end.needsConfirmation))) {
      end.unsaid = gHelperName + " stopte met afsluitstatus " + std::to_string(code) +
                   " zonder te zeggen waarom";
    }
  } else if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    end.succeeded = signal == SIGPIPE;  // we had stopped reading
    if (!end.succeeded) end.unsaid = gHelperName + " is afgebroken door " + SignalName(signal);
  } else {
    end.unsaid = gHelperName + " stopte onverwacht";
  }
  return end;
}

HelperPipeGuard::HelperPipeGuard() {
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
}

HelperPipeGuard::~HelperPipeGuard() {
  // A SIGPIPE that a write to the helper raised meanwhile is taken away
  // before the signal is let through again.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  const timespec now{0, 0};
  while (::sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
  }
  ::pthread_sigmask(SIG_UNBLOCK, &pipeSignal, nullptr);
}

}  // namespace run
