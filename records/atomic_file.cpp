#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace records {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(path + ": " + what + ": " + std::strerror(errno));
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  const std::size_t slash = path_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  std::string pattern = folder + "." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) Fail("kan niet schrijven", path_);
  temporary_ = buffer.data();
  // mkostemp makes the file private; the result gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  stream_ = ::fdopen(fd, "w");
  if (stream_ == nullptr) {
    ::close(fd);
    ::unlink(temporary_.c_str());
    Fail("kan niet schrijven", path_);
  }
}

AtomicFile::~AtomicFile() {
  if (stream_ == nullptr) return;
  std::fclose(stream_);
  ::unlink(temporary_.c_str());
}

void AtomicFile::Commit() {
  std::FILE* const stream = stream_;
  stream_ = nullptr;
  const bool written = std::fflush(stream) == 0 && std::ferror(stream) == 0 &&
                       ::fsync(::fileno(stream)) == 0;
  const int writeError = errno;
  if (std::fclose(stream) != 0 || !written) {
    errno = written ? errno : writeError;
    ::unlink(temporary_.c_str());
    Fail("schrijven mislukt", path_);
  }
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary_.c_str());
    errno = renameError;
    Fail("kan niet vervangen", path_);
  }
}

}  // namespace records
