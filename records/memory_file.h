// Bytes in a file that lives in memory only, named by a path that the reader
// opens like any other ("/proc/self/fd/N"): for reading text that did not
// come from a file with the same reader as files.
#pragma once

#include <string>
#include <string_view>

namespace records {

class MemoryFile {
 public:
  // Throws std::runtime_error when the file cannot be made.
  explicit MemoryFile(std::string_view bytes);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  [[nodiscard]] std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

}  // namespace records
