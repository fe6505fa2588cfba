// Feeds arbitrary bytes to dagwaarde-reeks's reader and derivation, as a
// plain file or, when they start like one, a .zip, in every variant; bytes
// with a form feed are two files, split there. Checks what must always hold:
// - nothing crashes and nothing undefined happens (ASan, UBSan);
// - bad input ends in an InputError and nothing else;
// - every row is whole: texts of plain digits, a score of "1" to "10" or "?"
//   exactly when no field is missing, and a note of what is missing
//   otherwise; each station's rows come in order of date and variant;
// - a value counted as unusable is listed while fewer than the few shown.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hour_record.h"
#include "memory_file.h"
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

void CheckRow(const records::DayScore& row,
              std::map<int, std::pair<std::chrono::sys_days, int>>& lastOfStation) {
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
  const std::pair current{row.date, static_cast<int>(row.variant)};
  const auto last = lastOfStation.find(row.station);
  if (last != lastOfStation.end() && current <= last->second) Violated("rows out of order");
  lastOfStation.insert_or_assign(row.station, current);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* split = static_cast<const std::uint8_t*>(std::memchr(data, '\f', size));
  const std::size_t firstSize = split == nullptr ? size : static_cast<std::size_t>(split - data);
  std::vector<std::unique_ptr<records::MemoryFile>> files;
  const auto* bytes = reinterpret_cast<const char*>(data);
  files.push_back(std::make_unique<records::MemoryFile>(std::string_view(bytes, firstSize)));
  if (split != nullptr) {
    files.push_back(std::make_unique<records::MemoryFile>(
        std::string_view(bytes + firstSize + 1, size - firstSize - 1)));
  }
  std::vector<std::string> paths;
  for (const auto& file : files) paths.push_back(file->Path());

  records::SeriesOptions options;
  options.variants = {TScoreVariant::svNMB, TScoreVariant::svWOL, TScoreVariant::svZon};
  options.strict = size % 4 == 3;
  // Days between two records are all reported, so a date mutated years
  // ahead means thousands of rows, each derived in three variants: that
  // would be nearly all of the fuzzer's time. Within two years around the
  // seeds' dates it keeps its pace and still meets every gap and cut-off.
  using namespace std::chrono;
  options.filter.from = sys_days{2019y / January / 1};
  options.filter.to = sys_days{2020y / December / 31};
  // Batches of a few lines: even short inputs take the path of long files,
  // split and parsed on two threads. Half the inputs get batches of several
  // kilobytes, fewer hand-overs between the threads and so more inputs a
  // second.
  options.batchBytes = size % 2 == 0 ? 512 : 4096;
  std::map<int, std::pair<sys_days, int>> lastOfStation;
  try {
    const records::SeriesResult result = records::ScoreSeries(
        paths, options, [&](const records::DayScore& row) { CheckRow(row, lastOfStation); });
    if (result.firstFlaws.size() != std::min(result.flawCount, records::SeriesResult::kFlawsShown)) {
      Violated("unusable values counted but not listed");
    }
    if (options.strict && result.flawCount > 0) Violated("an unusable value passed in strict mode");
  } catch (const records::InputError&) {
    // Bad input, reported: fine.
  }
  return 0;
}
