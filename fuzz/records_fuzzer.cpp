// Feeds arbitrary bytes to dagwaarde-reeks's reader and derivation, as a
// plain file or, when they start like one, a .zip, in every variant, and
// checks what must always hold:
// - nothing crashes and nothing undefined happens (ASan, UBSan);
// - bad input ends in an InputError and nothing else;
// - every row is whole: texts of plain digits, a score of "1" to "10" or "?"
//   exactly when no field is missing, and a note of what is missing
//   otherwise; rows come in order of station and date.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hour_record.h"
#include "series.h"

namespace {

using scoring::TScoreVariant;

[[noreturn]] void Violated(const char* what) {
  std::fprintf(stderr, "violated: %s\n", what);
  std::abort();
}

bool IsPlainDigits(const std::string& text) {
  return !text.empty() && text.size() <= 3 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void CheckRow(const records::DayScore& row, const records::DayScore* previous) {
  const bool complete = std::all_of(row.texts.begin(), row.texts.end(),
                                    [](const std::string& text) { return !text.empty(); });
  for (const std::string& text : row.texts) {
    if (!text.empty() && !IsPlainDigits(text)) Violated("a field text that is not plain digits");
  }
  if (complete != row.missing.empty()) Violated("missing values not said, or said of none");
  if (complete) {
    const bool scored = row.score == "?" ||
                        (IsPlainDigits(row.score) && std::stoi(row.score) >= 1 &&
                         std::stoi(row.score) <= 10 && row.score.front() != '0');
    if (!scored) Violated("a complete day without a score");
  } else if (!row.score.empty()) {
    Violated("a score despite a missing field");
  }
  if (previous != nullptr && std::pair{row.station, row.date} < std::pair{previous->station, previous->date}) {
    Violated("rows out of order");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = ::memfd_create("record", 0);
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  records::SeriesOptions options;
  options.variants = {TScoreVariant::svNMB, TScoreVariant::svWOL, TScoreVariant::svZon};
  // Days between two records are all reported, so a date mutated centuries
  // ahead means millions of rows; within a window of the record's era the
  // fuzzer keeps its pace and still meets every gap and cut-off.
  using namespace std::chrono;
  options.filter.from = sys_days{1950y / January / 1};
  options.filter.to = sys_days{2030y / December / 31};
  records::DayScore previous;
  bool first = true;
  try {
    records::ScoreSeries({path}, options, [&](const records::DayScore& row) {
      CheckRow(row, first ? nullptr : &previous);
      previous = row;
      first = false;
    });
  } catch (const records::InputError&) {
    // Bad input, reported: fine.
  }
  ::close(fd);
  return 0;
}
