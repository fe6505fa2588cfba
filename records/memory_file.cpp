/*
 * Holds the given bytes in an anonymous memory file whose descriptor lives exactly as long as the
 * object.
 */
#include "memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "system_error.h"

namespace records {

MemoryFile::MemoryFile(std::string_view bytes) : fd_(::memfd_create("dagwaarde", MFD_CLOEXEC)) {
  if (fd_ < 0) throw std::runtime_error("kan geen tijdelijk bestand in het geheugen maken: " + care::SystemErrorText(errno));
  // One write may take only part of the bytes, so the loop drops what was written and continues.
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // close() may change errno.
      const int error = errno;
      ::close(fd_);
      throw std::runtime_error("kan niet in het geheugen schrijven: " + care::SystemErrorText(error));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

MemoryFile::~MemoryFile() { ::close(fd_); }

}  // namespace records
