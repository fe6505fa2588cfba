/*
 * Reads and replaces whole files at paths that may hold anything, and prepares the private folders
 * for them. Reading opens first and then judges the open descriptor, so that the checks and the
 * bytes concern the same file. Replacing fills a temporary file in the target's folder and renames
 * it over the path, with a slot in the signal table covering the time between. KeepPrivate holds
 * the rule for folders: owned by the effective user, no permission bits for group or others.
 */
#include "own_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "signal_cleanup.h"
#include "system_error.h"

namespace care {
namespace {

// Whole units of 1048576 bytes, rounded down: 1572864 gives "1 MB", 1000 gives "1000 bytes".
std::string SizeText(std::size_t bytes) {
  return bytes >= (std::size_t{1} << 20) ? std::to_string(bytes >> 20) + " MB"
                                         : std::to_string(bytes) + " bytes";
}

// Closes the descriptor on every way out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

OwnFileRead ReadOwnFile(const std::string& path, std::size_t maxBytes) {
  OwnFileRead result;
  // O_NOFOLLOW refuses a link in the last component only; links among the folders above are
  // followed. O_NONBLOCK keeps the open of a FIFO without a writer from waiting.
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) {
    if (errno == ENOENT) return result;
    result.outcome = OwnFileRead::Outcome::kRefused;
    result.why = errno == ELOOP ? "een koppeling, geen gewoon bestand" : SystemErrorText(errno);
    return result;
  }
  struct stat status {};
  // Refused until the last byte is in, so the early returns below need only set the reason.
  result.outcome = OwnFileRead::Outcome::kRefused;
  if (::fstat(file.fd, &status) != 0) {
    result.why = SystemErrorText(errno);
    return result;
  }
  if (!S_ISREG(status.st_mode)) {
    result.why = "geen gewoon bestand";
    return result;
  }
  if (status.st_size < 0 || static_cast<std::size_t>(status.st_size) > maxBytes) {
    result.why = "groter dan " + SizeText(maxBytes);
    return result;
  }
  // Read at most one byte past the bound, in case the file grows meanwhile.
  result.bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
  std::size_t got = 0;
  while (got < result.bytes.size()) {
    const ssize_t n = ::read(file.fd, result.bytes.data() + got, result.bytes.size() - got);
    // The spare byte leaves room for this closing read: 100 bytes get a buffer of 101, the first
    // read returns 100, the next 0.
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result.why = SystemErrorText(errno);
      result.bytes.clear();
      return result;
    }
    got += static_cast<std::size_t>(n);
    if (got > maxBytes) {
      result.why = "groter dan " + SizeText(maxBytes);
      result.bytes.clear();
      return result;
    }
    // A full buffer means the file grew after fstat. With maxBytes 150 and 101 bytes read, the new
    // size is min(202, 151), enough to notice one byte too many.
    if (got == result.bytes.size()) result.bytes.resize(std::min(got * 2, maxBytes + 1));
  }
  result.bytes.resize(got);
  result.outcome = OwnFileRead::Outcome::kRead;
  return result;
}

void ReplaceOwnFile(const std::string& path, const std::string& bytes) {
  const auto fail = [&path](const std::string& what, int error) {
    throw std::runtime_error(path + ": " + what + ": " + SystemErrorText(error));
  };
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string pattern = folder + "/.tijdelijk.XXXXXX";
  int slot = -1;
  int fd = -1;
  {
    const SignalsHeld held;  // the file is remembered before a signal can see it
    // mkostemp writes the chosen name into pattern, which from here on is the path to rename or
    // unlink.
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) fail("kan niet schrijven", errno);
    slot = RememberTemporary(pattern);
  }
  // Unlinks before freeing the slot: a signal in between finds the file already gone, while the
  // other order could leave it behind.
  const auto discard = [&] {
    ::unlink(pattern.c_str());
    ForgetTemporary(slot);
  };
  std::size_t sent = 0;
  int error = 0;
  while (sent < bytes.size() && error == 0) {
    const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
    // An interrupted write changes neither error nor sent, so the same bytes are tried again.
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) sent += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // Closed after a failure too, but the first error is the one reported.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    discard();
    fail("schrijven mislukt", error);
  }
  // A folder where the file belongs is replaced like any other non-file.
  struct stat status {};
  // lstat does not take a link to a folder for a folder; rename replaces the link itself.
  if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  const SignalsHeld held;
  if (::rename(pattern.c_str(), path.c_str()) != 0) {
    // Saved first, since the unlink in discard may change errno.
    error = errno;
    discard();
    fail("kan niet vervangen", error);
  }
  ForgetTemporary(slot);
}

void MakeOwnFolders(const std::string& anchor, const std::string& path) {
  struct stat status {};
  if (::stat(anchor.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    throw std::runtime_error(anchor + " bestaat niet");
  }
  if (path.compare(0, anchor.size(), anchor) != 0) {
    throw std::runtime_error(path + " ligt niet in " + anchor);
  }
  for (std::size_t at = anchor.size(); at < path.size();) {
    std::size_t next = path.find('/', at + 1);
    if (next == std::string::npos) next = path.size();
    const std::string folder = path.substr(0, next);
    at = next;
    // A doubled or trailing slash gives a prefix ending in '/', which names no new folder.
    if (folder.back() == '/') continue;
    // EEXIST is no failure yet: the stat below decides whether a folder stands there, and fills
    // the status KeepPrivate needs.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      throw std::runtime_error(folder + ": kan de map niet maken: " + SystemErrorText(errno));
    }
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      throw std::runtime_error(folder + ": kan de map niet maken: " + SystemErrorText(ENOTDIR));
    }
    // The program's own folders, from its "dagwaarde" on, are kept private;
    // the user's folders above it are left as they are.
    if (folder.find("/dagwaarde", anchor.size()) != std::string::npos) KeepPrivate(folder, status);
  }
}

void KeepPrivate(const std::string& folder, const struct stat& status) {
  // The owner is checked before chmod, which for root would also succeed on another user's folder.
  if (status.st_uid != ::geteuid()) {
    throw std::runtime_error(folder + " is van een andere gebruiker");
  }
  if ((status.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    throw std::runtime_error(folder + ": kan de map niet afschermen: " + SystemErrorText(errno));
  }
}

UserFolder UserFolderFor(const char* variable, const std::string& fallback, const std::string& leaf) {
  if (const char* base = std::getenv(variable); base != nullptr && base[0] == '/') {
    // A base of "/data/cache/" gives the anchor "/data", so that MakeOwnFolders can create the
    // base too when it is missing.
    std::string folder(base);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    return {folder + "/" + leaf, slash == 0 ? "/" : folder.substr(0, slash)};
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = ::getpwuid(::getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr) return {};
  return {std::string(home) + "/" + fallback + "/" + leaf, home};
}

std::string OwnFolderProblem(const std::string& folder) {
  struct stat status {};
  // Unlike the stat in MakeOwnFolders, lstat makes a link count as no folder here.
  if (::lstat(folder.c_str(), &status) != 0) {
    if (errno == ENOENT) return {};  // made when first needed
    return folder + ": " + SystemErrorText(errno);
  }
  if (!S_ISDIR(status.st_mode)) return folder + " is geen map";
  try {
    KeepPrivate(folder, status);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return {};
}

}  // namespace care
