#include "output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "signal_cleanup.h"
#include "system_error.h"

namespace care {
namespace {

// A temporary file's name beside its output: "." and the name's first 200
// bytes (so that it stays within the 255 bytes a file name may have), six
// letters or digits, the suffix.
constexpr std::size_t kNameBytes = 200;
constexpr std::size_t kUniqueBytes = 6;

// Removes the temporary files of `name` that runs killed outright (SIGKILL,
// a power cut) left in `folder`: ours, at least a minute old, and locked
// by no living run. A run holds its own temporary file's lock (flock, let
// go by the system when the process dies) until it is put in place.
void RemoveLeftovers(const std::string& folder, const std::string& name, std::string_view suffix) {
  std::string start(1, '.');
  start.append(name, 0, kNameBytes).push_back('.');
  DIR* const entries = ::opendir(folder.c_str());
  if (entries == nullptr) return;
  const auto now = ::time(nullptr);
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view file = entry->d_name;
    if (file.size() != start.size() + kUniqueBytes + suffix.size() || !file.starts_with(start) ||
        !file.ends_with(suffix)) {
      continue;
    }
    const std::string path = folder + "/" + std::string(file);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        now - status.st_mtime >= 60 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(entries);
}

// A temporary file in `folder`, made private, locked for as long as this
// run holds it and remembered for a signal to remove; its path is returned
// in `made`, its slot in `slot`.
int MakeTemporary(const std::string& folder, const std::string& name, std::string_view suffix,
                  std::string& made, int& slot) {
  std::string pattern = folder + "/.";
  pattern.append(name, 0, kNameBytes).append(".").append(kUniqueBytes, 'X').append(suffix);
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  int fd = -1;
  {
    const SignalsHeld held;
    fd = ::mkostemps(buffer.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return fd;
    made = buffer.data();
    slot = RememberTemporary(made);
  }
  ::flock(fd, LOCK_EX | LOCK_NB);
  RemoveLeftovers(folder, name, suffix);
  return fd;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
    if (length < 0) return path;
    const std::string link(target.data(), static_cast<std::size_t>(length));
    path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
  }
  errno = ELOOP;
  return {};
}

std::optional<FileIdentity> ExistingFileIdentity(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino, {}};
}

OutputFile::OutputFile(std::string path, std::string_view suffix) : path_(std::move(path)) {
  if (path_.empty()) throw OutputError("een lege bestandsnaam kan niet worden geschreven");
  struct stat status {};
  // Links are followed by hand only to a regular file or none, whose path
  // the rename needs; /dev/fd/N's links name no path ("pipe:[123]").
  const bool special = ::stat(path_.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
  target_ = special ? path_ : FollowLinks(path_);
  if (target_.empty()) Fail("kan niet schrijven", errno);
  mode_t mode = 0;
  if (::stat(target_.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) Fail("kan niet schrijven", EISDIR);
    replace_ = S_ISREG(status.st_mode);
    mode = status.st_mode & 07777;
    identity_ = {status.st_dev, status.st_ino, {}};
  } else {
    if (errno != ENOENT) Fail("kan niet schrijven", errno);
    struct stat folder {};
    if (::stat(FolderOf(target_).c_str(), &folder) != 0) Fail("kan niet schrijven", errno);
    if (!S_ISDIR(folder.st_mode)) Fail("kan niet schrijven", ENOTDIR);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
    identity_ = {folder.st_dev, folder.st_ino, NameOf(target_)};
  }
  if (replace_) {
    fd_ = MakeTemporary(FolderOf(target_), NameOf(target_), suffix, temporary_, slot_);
    if (fd_ < 0) Fail("kan niet schrijven", errno);
    ::fchmod(fd_, mode);  // mkostemp makes the file private
  } else {
    if (::access(target_.c_str(), W_OK) != 0) Fail("kan niet schrijven", errno);
    const char* folder = std::getenv("TMPDIR");
    fd_ = MakeTemporary(folder != nullptr && *folder != '\0' ? folder : "/tmp", "dagwaarde",
                        suffix, temporary_, slot_);
    if (fd_ < 0) Fail("kan geen tijdelijk bestand maken voor", errno);
  }
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  if (!done_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  ForgetTemporary(slot_);
}

void OutputFile::Fail(const std::string& what, int error) const {
  throw OutputError(path_ + ": " + what + ": " + SystemErrorText(error));
}

std::FILE* OutputFile::Stream() {
  if (stream_ == nullptr) {
    stream_ = ::fdopen(fd_, "w");
    if (stream_ == nullptr) Fail("kan niet schrijven", errno);
  }
  return stream_;
}

void OutputFile::Commit() {
  bool written = true;
  int error = 0;
  if (stream_ != nullptr) {
    written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    error = errno;
  }
  if (written && replace_ && ::fsync(fd_) != 0) {
    written = false;
    error = errno;
  }
  if (written && !replace_) {
    try {
      CopyThrough();
    } catch (const OutputError&) {
      ::unlink(temporary_.c_str());
      done_ = true;
      throw;
    }
  }
  if (stream_ != nullptr) {
    if (std::fclose(stream_) != 0 && written) {
      written = false;
      error = errno;
    }
    stream_ = nullptr;
  } else {
    ::close(fd_);
  }
  fd_ = -1;
  done_ = true;
  if (!written) {
    ::unlink(temporary_.c_str());
    Fail("schrijven mislukt", error);
  }
  if (!replace_) {
    ::unlink(temporary_.c_str());
    return;
  }
  const SignalsHeld held;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = errno;
    ::unlink(temporary_.c_str());
    Fail("kan niet vervangen", error);
  }
  ForgetTemporary(slot_);
  slot_ = -1;
}

// Writes the temporary file's bytes to the target, which is opened only
// now: a FIFO's reader sees nothing of a run that failed.
void OutputFile::CopyThrough() {
  const int to = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (to < 0) Fail("kan niet schrijven", errno);
  const int from = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) {
    const int error = errno;
    ::close(to);
    Fail("kan niet schrijven", error);
  }
  std::vector<char> buffer(std::size_t{1} << 16);
  int error = 0;
  while (error == 0) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    for (ssize_t sent = 0; sent < got && error == 0;) {
      const ssize_t n = ::write(to, buffer.data() + sent, static_cast<std::size_t>(got - sent));
      if (n < 0 && errno != EINTR) error = errno;
      if (n > 0) sent += n;
    }
  }
  ::close(from);
  if (::close(to) != 0 && error == 0) error = errno;
  if (error != 0) Fail("schrijven mislukt", error);
}

}  // namespace care
