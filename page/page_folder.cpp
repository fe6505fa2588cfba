#include "page_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "odds_log.h"
#include "output_file.h"
#include "signal_cleanup.h"
#include "system_error.h"

namespace page {

namespace {

using care::FolderOf;
using care::NameOf;

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw care::OutputError("'" + path + "': " + why);
}

// The names in `folder`, "." and ".." left out; empty when it cannot be read.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* const entries = ::opendir(folder.c_str());
  if (entries == nullptr) return names;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(entries);
  return names;
}

// Whether `inner` is `outer` or lies within it, both as the system finds
// them (links and "..") resolved.
bool Within(const std::string& inner, const std::string& outer) {
  char* const innerReal = ::realpath(inner.c_str(), nullptr);
  char* const outerReal = ::realpath(outer.c_str(), nullptr);
  bool within = false;
  if (innerReal != nullptr && outerReal != nullptr) {
    const std::string_view in = innerReal;
    const std::string_view out = outerReal;
    within = in == out || out == "/" || (in.starts_with(out) && in[out.size()] == '/');
  }
  std::free(innerReal);
  std::free(outerReal);
  return within;
}

// The start of the names of the folders beside `target` where runs write
// their new page: ".NAME.pagina-".
std::string AsidePrefix(const std::string& target) {
  std::string prefix(1, '.');
  prefix.append(NameOf(target), 0, 200).append(".pagina-");
  return prefix;
}

// Removes the new pages that runs killed outright (SIGKILL, a power cut)
// left beside `target`: ours, and locked by no living run.
void RemoveLeftovers(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string prefix = AsidePrefix(target);
  for (const std::string& name : Entries(folder)) {
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 6) continue;
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      RemovePage(path);
    }
    ::close(fd);
  }
}

}  // namespace

void RemovePage(const std::string& folder) {
  for (const std::string& name : Entries(folder)) {
    const std::string path = folder + "/" + name;
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) ::unlink(path.c_str());
  }
  ::rmdir(folder.c_str());
}

PageFolder::PageFolder(std::string path) : path_(std::move(path)) {
  if (path_.empty()) Fail(path_, "geen map");
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  target_ = care::FollowLinks(path_);
  if (target_.empty()) Fail(path_, care::SystemErrorText(errno));
  const std::string parent = FolderOf(target_);
  struct stat status {};
  if (::stat(parent.c_str(), &status) != 0) Fail(path_, "de map erboven is er niet");
  if (::access(parent.c_str(), W_OK) != 0) Fail(path_, "in de map erboven kan niet worden geschreven");
  const std::string log = summaries::DefaultOddsLogFolder().path;
  if (::stat(target_.c_str(), &status) == 0) {
    if (!S_ISDIR(status.st_mode)) Fail(path_, "geen map (de pagina is een map met index.html en haar plaatjes)");
    if (!log.empty() && Within(log, target_)) Fail(path_, "het logboek van de kansen staat erin; kies een andere map");
    const std::vector<std::string> entries = Entries(target_);
    if (!entries.empty() && ::access((target_ + "/" + kMarkName).c_str(), F_OK) != 0) {
      Fail(path_, "die map is niet leeg en geen pagina van dagwaarde-reeks; kies een lege of nieuwe map");
    }
  } else if (errno != ENOENT) {
    Fail(path_, care::SystemErrorText(errno));
  }
  RemoveLeftovers(target_);
  std::string aside = parent + "/" + AsidePrefix(target_) + "XXXXXX";
  {
    const care::SignalsHeld held;
    if (::mkdtemp(aside.data()) == nullptr) Fail(path_, "kan geen map ernaast maken: " + care::SystemErrorText(errno));
    aside_ = aside;
  }
  ::chmod(aside_.c_str(), 0755);
  lock_ = ::open(aside_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock_ >= 0) ::flock(lock_, LOCK_EX);
}

PageFolder::~PageFolder() {
  if (!aside_.empty()) RemovePage(aside_);
  if (lock_ >= 0) ::close(lock_);
}

void PageFolder::Commit() {
  const care::SignalsHeld held;
  // Into a new place, or in one step in place of the old page, which is
  // then where the new one was and is removed.
  if (::renameat2(AT_FDCWD, aside_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EEXIST ||
        ::renameat2(AT_FDCWD, aside_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0) {
      Fail(path_, "kan de nieuwe pagina niet op haar plaats zetten: " + care::SystemErrorText(errno));
    }
    RemovePage(aside_);  // the old page, now where the new one was
  }
  aside_.clear();
}

}  // namespace page
