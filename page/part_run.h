// A part of the page: this program run again with the arguments of one of
// the runs a user could make by hand, writing its CSV and picture into the
// new page's folder, and waited for. What it says goes to standard error as
// it comes.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace page {

struct PartEnd {
  // None of what it was asked is in its input or log (it said so): the
  // page shows that instead.
  bool nothingFound = false;
  // The ensemble's model run its odds come from, where the service said.
  std::optional<std::chrono::sys_time<std::chrono::minutes>> modelRun;
};

// Runs the part and waits for it. Throws run::HelperFailed when it failed
// otherwise: it said why, or what() says how it ended.
PartEnd RunPart(const std::vector<std::string>& arguments);

}  // namespace page
