#include "odds_log.h"

#include <cstdio>
#include <string_view>

#include "csv_writer.h"
#include "own_file.h"

namespace records {
namespace {

std::string Path(const OddsLogFolder& folder, const std::string& name) {
  return folder.path + '/' + name;
}

// A whole number of at most six digits.
std::optional<int> Count(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<scoring::TScoreVariant> VariantOf(std::string_view code) {
  for (const scoring::TScoreVariant variant :
       {scoring::TScoreVariant::svNMB, scoring::TScoreVariant::svWOL,
        scoring::TScoreVariant::svZon}) {
    if (VariantCode(variant) == code) return variant;
  }
  return std::nullopt;
}

std::optional<std::chrono::sys_days> DayOf(std::string_view text) {
  const auto made = ParseMade(std::string(text) + " 00:00");
  if (!made) return std::nullopt;
  return std::chrono::floor<std::chrono::days>(*made);
}

// One line of the log; none when it is not one.
std::optional<LoggedOdds> ReadLine(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    const std::size_t comma = line.find(',', at);
    fields.push_back(
        line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  if (fields.size() != 15) return std::nullopt;
  LoggedOdds logged;
  const auto made = ParseMade(fields[0]);
  const auto station = Count(fields[1]);
  const auto date = DayOf(fields[2]);
  const auto variant = VariantOf(fields[3]);
  const auto members = Count(fields[4]);
  if (!made || !station || !date || !variant || !members) return std::nullopt;
  logged.made = *made;
  logged.odds.station = *station;
  logged.odds.date = *date;
  logged.odds.variant = *variant;
  logged.odds.grades.members = *members;
  for (std::size_t g = 0; g < 10; ++g) {
    const auto count = Count(fields[5 + g]);
    if (!count) return std::nullopt;
    logged.odds.grades.of[g] = *count;
  }
  if (logged.odds.grades.Scored() > logged.odds.grades.members) return std::nullopt;
  return logged;
}

}  // namespace

OddsLogFolder DefaultOddsLogFolder() {
  const UserFolder folder = UserFolderFor("XDG_DATA_HOME", ".local/share", "dagwaarde/kansen");
  return {folder.path, folder.anchor};
}

std::string OddsLogName(int station) { return "station-" + std::to_string(station) + ".csv"; }

std::string OddsLogName(double latitude, double longitude) {
  char name[64];
  std::snprintf(name, sizeof name, "plaats-%.4f-%.4f.csv", latitude, longitude);
  return name;
}

std::string OddsLogLines(const std::vector<DayOdds>& odds,
                         std::chrono::sys_time<std::chrono::minutes> made) {
  std::string lines;
  const std::string madeText = MadeText(made);
  for (const DayOdds& day : odds) {
    lines += madeText + ',' + std::to_string(day.station) + ',' + ShownDate(day.date) + ',' +
             std::string(VariantCode(day.variant)) + ',' + std::to_string(day.grades.members);
    for (const int count : day.grades.of) lines += ',' + std::to_string(count);
    lines += '\n';
  }
  return lines;
}

void AddToOddsLog(const OddsLogFolder& folder, const std::string& name, const std::string& lines) {
  if (folder.path.empty()) {
    throw std::runtime_error("geen map voor het logboek van de kansen (HOME is niet gezet)");
  }
  const std::string path = Path(folder, name);
  MakeOwnFolders(folder.anchor, folder.path);
  OwnFileRead file = ReadOwnFile(path, kMaxOddsLogBytes);
  if (file.outcome == OwnFileRead::Outcome::kRefused) {
    // Never replaced: the log is the user's data.
    throw std::runtime_error(path + ": " + file.why + "; het logboek is niet bijgewerkt");
  }
  std::string bytes =
      file.outcome == OwnFileRead::Outcome::kRead ? std::move(file.bytes) : std::string();
  if (bytes.empty()) bytes.append(kOddsLogHeader).push_back('\n');
  if (bytes.back() != '\n') bytes += '\n';
  if (bytes.size() + lines.size() > kMaxOddsLogBytes) {
    throw std::runtime_error(path + ": het logboek is vol (" +
                             std::to_string(kMaxOddsLogBytes >> 20) +
                             " MB); bewaar het elders en begin een nieuw");
  }
  ReplaceOwnFile(path, bytes + lines);
}

std::vector<LoggedOdds> ReadOddsLog(const OddsLogFolder& folder, const std::string& name,
                                    const std::function<void(const std::string&)>& notice) {
  std::vector<LoggedOdds> logged;
  if (folder.path.empty()) return logged;
  const std::string path = Path(folder, name);
  const OwnFileRead file = ReadOwnFile(path, kMaxOddsLogBytes);
  if (file.outcome == OwnFileRead::Outcome::kRefused) {
    notice(path + ": " + file.why + "; niet gelezen");
    return logged;
  }
  std::size_t unreadable = 0;
  std::size_t firstUnreadable = 0;
  std::size_t number = 0;
  const std::string_view bytes = file.bytes;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    ++number;
    if (number == 1 && line == kOddsLogHeader) continue;
    if (auto read = ReadLine(line)) {
      logged.push_back(*read);
    } else if (unreadable++ == 0) {
      firstUnreadable = number;
    }
  }
  if (unreadable > 0) {
    notice(path + ": " + std::to_string(unreadable) + (unreadable == 1 ? " regel" : " regels") +
           " onleesbaar (de eerste: regel " + std::to_string(firstUnreadable) + "); overgeslagen");
  }
  return logged;
}

}  // namespace records
