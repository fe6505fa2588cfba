// An output file decided before anything is written, and written whole or
// not at all, with what users expect of its path:
// - a regular file, or nothing yet: the bytes go to a temporary file beside
//   it, which replaces it on Commit() (flushed, synced, renamed), keeping
//   the permission bits of the file it replaces;
// - a symbolic link is followed, also to a target that is not there yet,
//   and its target written as above;
// - anything else (a device such as /dev/null, a FIFO, a /dev/fd/N) is
//   never replaced: the bytes wait in a temporary file and are written
//   through to it on Commit().
// Until Commit() an earlier file stays as it was; without it the temporary
// file is removed.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace care {

// Which file a path names: an existing file by device and inode; a file not
// there yet by its folder's device and inode and its name.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of an existing file, links followed; nullopt when there is
// none.
[[nodiscard]] std::optional<FileIdentity> ExistingFileIdentity(const std::string& path);

// An output that cannot be planned or written; says which file and why.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The folder a path names its file in ("." for a bare name), and the
// file's name.
[[nodiscard]] std::string FolderOf(const std::string& path);
[[nodiscard]] std::string NameOf(const std::string& path);

// The path with every symbolic link at its end followed, also to a target
// that does not exist (yet); empty (errno ELOOP) for a loop of links.
[[nodiscard]] std::string FollowLinks(std::string path);

class OutputFile {
 public:
  // Resolves links and makes the temporary file, whose name ends in
  // `suffix` (".png": for writers that choose the format by the name).
  // Throws OutputError when the path cannot be written: its folder missing
  // or not writable, a folder at the path.
  explicit OutputFile(std::string path, std::string_view suffix = {});
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The path as given, for messages.
  [[nodiscard]] const std::string& Path() const { return path_; }
  // Where the bytes go until Commit(): write them through Stream(), or let
  // another program write this path.
  [[nodiscard]] const std::string& TemporaryPath() const { return temporary_; }
  [[nodiscard]] std::FILE* Stream();
  [[nodiscard]] const FileIdentity& Identity() const { return identity_; }
  // Written through rather than replaced (a device, FIFO, ...).
  [[nodiscard]] bool WrittenThrough() const { return !replace_; }

  // Puts the bytes in place. Throws OutputError.
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& what, int error) const;
  void CopyThrough();

  std::string path_;
  std::string target_;  // links followed
  bool replace_ = true;
  FileIdentity identity_;
  std::string temporary_;
  int slot_ = -1;  // of the temporary file among those a signal removes
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  bool done_ = false;
};

}  // namespace care
