/*
 * Starts this same program as a helper with other arguments, discards its standard output and
 * turns the words it reported into a PartEnd.
 */
#include "part_run.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>

#include "clock.h"
#include "helper_process.h"
#include "parent_report.h"

namespace page {

namespace {

// This program itself, as the system started it.
std::string OwnPath() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) throw std::runtime_error("kan dagwaarde-reeks zelf niet vinden");
  return std::string(path, static_cast<std::size_t>(length));
}

}  // namespace

PartEnd RunPart(const std::vector<std::string>& arguments) {
  const int output = run::StartHelper(OwnPath(), arguments, STDOUT_FILENO);
  // Its CSV goes to its file; anything on its standard output is not ours.
  char block[4096];
  // Reads on to the end of the output before waiting, so the helper cannot stall on a full pipe;
  // an interrupted read is tried again.
  for (;;) {
    const ssize_t got = ::read(output, block, sizeof block);
    if (got > 0 || (got < 0 && errno == EINTR)) continue;
    break;
  }
  ::close(output);
  const run::HelperEnd end = run::WaitForHelper();
  PartEnd part;
  for (const std::string& word : end.words) {
    if (word == care::kNothingFound) part.nothingFound = true;
    if (word.starts_with(care::kModelRunWord)) {
      part.modelRun = care::ParseTimeText(std::string_view(word).substr(care::kModelRunWord.size()), 'T', true);
    }
  }
  // A failed end is accepted when the helper said it found nothing.
  if (!end.succeeded && !part.nothingFound) throw run::HelperFailed(end.unsaid);
  return part;
}

}  // namespace page
