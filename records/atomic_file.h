// An output file written whole or not at all: the bytes go to a temporary
// file beside it, which replaces the target only on Commit(). Until then an
// earlier file of that name stays untouched.
#pragma once

#include <cstdio>
#include <string>

namespace records {

class AtomicFile {
 public:
  // Throws std::runtime_error when the temporary file cannot be made.
  explicit AtomicFile(std::string path);
  ~AtomicFile();  // without Commit(): removes the temporary file
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  [[nodiscard]] std::FILE* Stream() const { return stream_; }
  // The temporary file's path, e.g. for removing it from a signal handler.
  [[nodiscard]] const std::string& TemporaryPath() const { return temporary_; }

  // Flushes, syncs and renames onto the target. Throws std::runtime_error.
  void Commit();

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
};

}  // namespace records
