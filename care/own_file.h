// Files the program keeps for itself (cache entries) are input like any
// other: whatever stands at such a path, a link, a FIFO, a device, a
// folder or a file of any size, it is read only when it is a regular file
// of a sane size, opened without following a link and without blocking.
// Anything else is a miss, and a miss is replaced, never written through.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace care {

struct OwnFileRead {
  enum class Outcome {
    kRead,     // bytes holds the whole file
    kAbsent,   // nothing there
    kRefused,  // something else there: why says what
  };
  Outcome outcome = Outcome::kAbsent;
  std::string bytes;
  std::string why;  // "geen gewoon bestand", "groter dan 64 MB", a system error
};

// Reads the file at `path` whole if it is a regular file (not a link) of at
// most `maxBytes`.
[[nodiscard]] OwnFileRead ReadOwnFile(const std::string& path, std::size_t maxBytes);

// Puts `bytes` at `path` whole: a private temporary file beside it, synced
// and renamed over whatever is there (a link or FIFO is replaced, not
// followed; an empty folder is removed first). Throws std::runtime_error
// naming the path.
void ReplaceOwnFile(const std::string& path, const std::string& bytes);

// Makes the folders from `anchor`, which must exist, down to `path`, each
// private to the user (mode 700). Throws std::runtime_error naming the
// folder that cannot be made.
// Existing folders on the way are the user's own (else an error) and are
// made private when they are not.
void MakeOwnFolders(const std::string& anchor, const std::string& path);

// Keeps an existing folder private (mode 700); throws std::runtime_error
// when it belongs to another user or cannot be changed.
void KeepPrivate(const std::string& folder, const struct stat& status);

// A folder of the program's below the user's folder for a kind of files:
// `$variable/leaf` when that variable holds an absolute path (`anchor` its
// parent), else `~/fallback/leaf` (`anchor` the home folder); both empty
// when there is no home folder.
struct UserFolder {
  std::string path;
  std::string anchor;
};
[[nodiscard]] UserFolder UserFolderFor(const char* variable, const std::string& fallback,
                                       const std::string& leaf);

// Why the existing folder cannot serve as the program's own (another
// user's, not a folder, ...); empty when it can or is not there yet. A
// folder of the user's that is open to others is made private.
[[nodiscard]] std::string OwnFolderProblem(const std::string& folder);

}  // namespace care
