// Feeds arbitrary bytes to the readers of Open-Meteo's forecast and
// ensemble answers, as if the service (or anything between it and us) had
// sent them. Checks what must always hold, for the forecast and for each
// member of the ensemble:
// - nothing crashes and nothing undefined happens (ASan, UBSan);
// - an answer that is no use ends in a FetchError and nothing else;
// - an accepted answer is the hours of the days asked, in order: as many
//   as asked, values only in the columns asked, and its record's lines run
//   from block 1 of the first day to block 24 of the last;
// - a list for several places splits into exactly one answer per place,
//   each read as an answer of its own;
// - every converted value lies within its KNMI column's range (no value
//   overflows or wraps), and a value the variable cannot have stays one
//   field of the record, as the service gave it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ensemble_answer.h"
#include "forecast_answer.h"
#include "http_client.h"

namespace {

[[noreturn]] void Violated(const char* what) {
  std::fprintf(stderr, "violated: %s\n", what);
  std::abort();
}

using namespace std::chrono;
const fetch::ForecastRequest kRequest{
    52.1, 5.18, sys_days{2026y / December / 15}, 2, {records::N, records::FH, records::M}};

void CheckHours(const fetch::ForecastHours& hours, int number) {
  if (hours.hours.size() != 48) Violated("not the hours of the days asked");
  for (const records::HourValues& hour : hours.hours) {
    if (hour[records::DR] || hour[records::RH] || hour[records::SQ]) {
      Violated("a value in a column not asked");
    }
    if ((hour[records::N] && (*hour[records::N] < 0 || *hour[records::N] > 8)) ||
        (hour[records::FH] && (*hour[records::FH] < 0 || *hour[records::FH] > 1130)) ||
        (hour[records::M] && (*hour[records::M] < 0 || *hour[records::M] > 1))) {
      Violated("a converted value outside its column's range");
    }
  }
  for (const auto& [at, text] : hours.impossible) {
    if (text.find('=') == std::string::npos || text.find_first_of(",\n") != std::string::npos) {
      Violated("an impossible value that is not one field");
    }
  }
  const std::string lines = fetch::ForecastRecordLines(hours, kRequest, number);
  const std::string first = std::to_string(number) + ",20261215,1,";
  const std::string last = std::to_string(number) + ",20261216,24,";
  if (!lines.starts_with(first) || lines.find(last) == std::string::npos ||
      std::count(lines.begin(), lines.end(), '\n') != 48) {
    Violated("the record's lines are not the days asked, in order");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  try {
    const fetch::ForecastHours hours = fetch::ReadForecast(body, kRequest);
    CheckHours(hours, 260);
    (void)fetch::DefaultModelNote(hours);
  } catch (const fetch::FetchError&) {
  }
  try {
    const fetch::EnsembleHours ensemble = fetch::ReadEnsemble(body, kRequest);
    if (ensemble.members.empty() || ensemble.members.size() > fetch::kMaxMembers) {
      Violated("no members, or more than can be numbered");
    }
    for (const auto& [member, hours] : ensemble.members) {
      if (member < 0 || member >= fetch::kMaxMembers) Violated("a member outside 0 to 99");
      CheckHours(hours, 260 * fetch::kMemberCode + member);
    }
  } catch (const fetch::FetchError&) {
  }
  try {
    const std::vector<std::string> answers = fetch::SplitAnswers(body, 2);
    if (answers.size() != 2) Violated("a list of two places split into another number");
    for (const std::string& answer : answers) {
      try {
        CheckHours(fetch::ReadForecast(answer, kRequest), 260);
      } catch (const fetch::FetchError&) {
      }
    }
  } catch (const fetch::FetchError&) {
  }
  return 0;
}
