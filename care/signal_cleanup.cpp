#include "signal_cleanup.h"

#include <limits.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace care {
namespace {

constexpr int kFixedSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGPIPE, SIGALRM,
                                 SIGTERM, SIGUSR1,   SIGUSR2, SIGIO,   SIGPROF,
                                 SIGVTALRM, SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPWR};

constexpr int kSlots = 16;
enum SlotState : int { kFree, kFilling, kSet };

// Read by the signal handler: a slot's path counts once its state is kSet.
char gPaths[kSlots][PATH_MAX];
std::atomic<int> gStates[kSlots];
std::atomic<pid_t> gHelper{0};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

sigset_t CleanedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kFixedSignals) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

// Only async-signal-safe calls: kill, waitpid, unlink, rmdir, sigaction,
// pthread_sigmask, raise, _exit, getpid. The helper is waited for before the
// files are removed, so that it cannot make one again. A SIGXFSZ that the
// kernel sends us for our own write past the file-size limit (ulimit -f)
// comes from our own process id: that write then fails with EFBIG, which
// the writer says with the file's name; one sent from outside ends us.
extern "C" void CleanUpAndEnd(int signal, siginfo_t* info, void*) {
  if (signal == SIGXFSZ && info != nullptr && info->si_code == SI_USER && info->si_pid == ::getpid()) return;
  if (const pid_t helper = gHelper.exchange(0); helper > 0) {
    ::kill(helper, SIGTERM);
    ::kill(helper, SIGCONT);
    while (::waitpid(helper, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    // A path is a file, or an empty folder (a helper's runtime folder).
    if (gStates[slot].load() == kSet && ::unlink(gPaths[slot]) != 0) ::rmdir(gPaths[slot]);
  }
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  ::sigaction(signal, &usual, nullptr);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // a signal whose default action did not end us
}

}  // namespace

void CleanUpOnSignals() {
  struct sigaction action {};
  action.sa_sigaction = CleanUpAndEnd;
  action.sa_flags = SA_SIGINFO;
  // While one signal cleans up, the others wait.
  action.sa_mask = CleanedSignals();
  const sigset_t all = CleanedSignals();
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&all, signal) == 1) ::sigaction(signal, &action, nullptr);
  }
}

int RememberTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int slot = 0; slot < kSlots; ++slot) {
    int expected = kFree;
    if (!gStates[slot].compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(gPaths[slot], path.c_str(), path.size() + 1);
    gStates[slot].store(kSet);
    return slot;
  }
  return -1;
}

void ForgetTemporary(int slot) {
  if (slot >= 0 && slot < kSlots) gStates[slot].store(kFree);
}

void SetHelperToStop(pid_t helper) { gHelper.store(helper); }

SignalsHeld::SignalsHeld() {
  const sigset_t set = CleanedSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, &before_);
}

FileSizeLimitAsError::FileSizeLimitAsError() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &before_);
}

FileSizeLimitAsError::~FileSizeLimitAsError() { ::sigaction(SIGXFSZ, &before_, nullptr); }

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void EndWithParent() {
  const pid_t parent = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::raise(SIGTERM);  // it ended before the line above
}

}  // namespace care
