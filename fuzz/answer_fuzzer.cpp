// Feeds arbitrary bytes to the check of KNMI's answers, as if the service
// (or anything between it and us) had sent them. Checks what must always
// hold:
// - nothing crashes and nothing undefined happens (ASan, UBSan);
// - an answer that is no use ends in a FetchError and nothing else;
// - an accepted answer holds only days asked for, each day's lines of the
//   station asked for, whole (no line end inside), at most 24 of them.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "http_client.h"
#include "knmi_answer.h"

namespace {

[[noreturn]] void Violated(const char* what) {
  std::fprintf(stderr, "violated: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace std::chrono_literals;
  static const std::vector<records::Column> kAsked{records::N, records::FH, records::DR,
                                                   records::RH, records::M};
  const fetch::DayRange asked{std::chrono::sys_days{2024y / 6 / 1},
                              std::chrono::sys_days{2024y / 6 / 30}};
  const std::string body(reinterpret_cast<const char*>(data), size);
  try {
    const fetch::KnmiAnswer answer = fetch::ReadAnswer(body, 260, asked, kAsked);
    if (answer.columnLine.empty()) Violated("accepted without a column line");
    for (const auto& [day, lines] : answer.days) {
      if (day < asked.first || day > asked.last) Violated("a day not asked for");
      if (lines.empty() || lines.size() > 24) Violated("a day of no or too many lines");
      for (const std::string& line : lines) {
        if (line.find('\n') != std::string::npos) Violated("a line end inside a line");
        if (line.find("260") == std::string::npos) Violated("a line of another station");
      }
    }
  } catch (const fetch::FetchError&) {
    // Not usable: said so.
  }
  return 0;
}
