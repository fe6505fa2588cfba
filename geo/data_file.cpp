/*
 * Works out where a data file lies from the location of the running executable, and reads such a
 * file whole under a size limit. Failure comes back as a Dutch phrase in `why`, which alone tells
 * an empty file from an unreadable one.
 */
#include "data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace geo {

std::string DataPath(std::string_view name) {
  // Installed: <prefix>/bin/dagwaarde-reeks, <prefix>/libexec/dagwaarde/...
  // and <prefix>/share/dagwaarde; in the build tree: app/ or tests/ beside
  // share/.
  std::string self(4096, '\0');
  // readlink writes no terminating zero, so the string is cut to the length it returns.
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
  self.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  const std::filesystem::path folder = std::filesystem::path(self).parent_path();
  // Helpers sit one folder deeper: from /usr/libexec/dagwaarde two steps up give
  // /usr/share/dagwaarde, from /usr/bin one step does.
  const bool helper = folder.filename() == "dagwaarde" && folder.parent_path().filename() == "libexec";
  return (folder / (helper ? "../../share/dagwaarde" : "../share/dagwaarde") / name).lexically_normal().string();
}

std::string ReadDataFile(const std::string& path, std::size_t largest, std::string& why) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    why = "ontbreekt of is niet te lezen";
    return {};
  }
  std::string bytes;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    why = "is geen gewoon bestand";
  } else if (static_cast<std::size_t>(status.st_size) > largest) {
    why = "is te groot";
  } else {
    char block[1 << 16];
    // `why` must come in empty, or nothing is read.
    while (why.empty()) {
      const ssize_t got = ::read(descriptor, block, sizeof block);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        why = "ontbreekt of is niet te lezen";
      } else if (bytes.size() + static_cast<std::size_t>(got) > largest) {
        // Counted again here, since the file can grow after fstat.
        why = "is te groot";
      } else {
        bytes.append(block, static_cast<std::size_t>(got));
      }
    }
  }
  ::close(descriptor);
  if (!why.empty()) bytes.clear();
  return bytes;
}

}  // namespace geo
