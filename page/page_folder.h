// The page's folder (--pagina MAP), replaced whole or not at all: the new
// page is written in a folder beside it, which then takes its place in one
// step (a browser sees the old page or the new one, never half of either),
// and the old page with every picture it had is removed.
#pragma once

#include <string>

namespace page {

// The file that marks a folder as a page of this program: only such a
// folder, or an empty one, is ever replaced.
inline constexpr const char* kMarkName = ".dagwaarde-pagina";

class PageFolder {
 public:
  // Follows the links at `path`'s end and makes the folder beside the
  // page's, where the new page is written. Throws care::OutputError when
  // the page cannot go there: the parent folder missing or not writable, a
  // file or device at the path, a folder that holds other things than a
  // page, or the log of the odds in it.
  explicit PageFolder(std::string path);
  ~PageFolder();  // removes the new page when it was not put in place
  PageFolder(const PageFolder&) = delete;
  PageFolder& operator=(const PageFolder&) = delete;

  // The path as given, for messages.
  [[nodiscard]] const std::string& Path() const { return path_; }
  // Where the new page's files go until Commit().
  [[nodiscard]] const std::string& Aside() const { return aside_; }

  // Puts the new page in place of the old, and removes the old. Throws
  // care::OutputError.
  void Commit();

 private:
  std::string path_;
  std::string target_;  // links followed
  std::string aside_;
  int lock_ = -1;  // held on the aside folder while this run owns it
};

// Removes every file of `folder` and then the folder; what is not a file
// of ours (a folder in it) stays, and so does the folder.
void RemovePage(const std::string& folder);

}  // namespace page
