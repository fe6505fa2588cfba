#include "knmi_answer.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "byte_source.h"
#include "hourly_reader.h"
#include "http_client.h"
#include "line_parser.h"
#include "line_reader.h"
#include "memory_file.h"

namespace fetch {
namespace {

using records::TrimBlanks;

[[noreturn]] void NotHourlyData(const std::string& why) {
  throw FetchError("het KNMI gaf geen uurgegevens terug: " + why, false);
}

// The text from its first non-blank character on.
std::string_view Content(std::string_view body) {
  const std::size_t start = body.find_first_not_of(" \t\r\n");
  return start == std::string_view::npos ? std::string_view{} : body.substr(start);
}

// The first line of a text, cut short, to show what came instead of data.
std::string Opening(const std::string& body) {
  const std::string_view content = Content(body);
  std::string_view text = TrimBlanks(content.substr(0, content.find('\n')));
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  std::string shown(text.substr(0, 80));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  }
  return "\"" + shown + (text.size() > 80 ? "...\"" : "\"");
}

}  // namespace

bool IsStationLine(std::string_view line, int station) {
  const auto entry = records::HourlyReader::StationLine(line);
  return entry && entry->first == station;
}

std::string ColumnNames(std::string_view columnLine) {
  std::string names;
  for (char c : columnLine) {
    if (!records::IsBlank(c) && c != '\r' && !(names.empty() && c == '#')) names += c;
  }
  return names;
}

KnmiAnswer ReadAnswer(const std::string& body, int station, DayRange asked,
                      std::span<const records::Column> columns) {
  return ReadAnswers(body, std::span(&station, 1), asked, columns).at(station);
}

std::map<int, KnmiAnswer> ReadAnswers(const std::string& body, std::span<const int> asked,
                                      DayRange days, std::span<const records::Column> columns) {
  if (Content(body).empty()) NotHourlyData("een leeg antwoord");
  if (Content(body).front() == '<') NotHourlyData("een webpagina " + Opening(body));
  if (body.starts_with("PK")) NotHourlyData("een archief " + Opening(body));
  if (body.back() != '\n') {
    throw FetchError("het antwoord van het KNMI is afgebroken (de laatste regel is niet af)", true);
  }

  // The reader checks the header, every data line and their order; it reads
  // files, so the body becomes one, in memory.
  std::optional<records::MemoryFile> file;
  try {
    file.emplace(body);
  } catch (const std::runtime_error& error) {
    throw FetchError(std::string("kan het antwoord niet nalezen: ") + error.what(), false);
  }
  const std::string path = file->Path();
  std::vector<records::HourRecord> records;
  std::map<int, records::StationInfo> stations;
  try {
    records::ByteSource source(path);
    records::LineReader lines(source);
    records::HourlyReader reader(lines, columns, columns, false);
    stations = reader.Stations();
    records::HourRecord record;
    while (reader.Next(record)) records.push_back(record);
  } catch (const records::InputError& error) {
    std::string what = error.what();
    if (what.starts_with(path)) what = "regel" + what.substr(path.size());
    NotHourlyData(Opening(body) + " (" + what + ")");
  }

  std::map<int, KnmiAnswer> answers;
  for (const int station : asked) answers[station];
  std::string columnLine;
  // The lines again, split by the same reader, so that both passes see the
  // same lines whatever the line ends (a lone CR ends lines too).
  records::ByteSource source(path);
  records::LineReader lines(source);
  std::size_t index = 0;
  bool inHeader = true;
  while (const std::optional<std::string_view> next = lines.Next()) {
    const std::string_view line = *next;
    if (inHeader) {
      if (records::HourlyReader::IsColumnLine(line)) {
        columnLine = std::string(line);
        inHeader = false;
      } else if (const auto entry = records::HourlyReader::StationLine(line)) {
        const auto answer = answers.find(entry->first);
        if (answer != answers.end() && answer->second.stationLine.empty()) {
          answer->second.stationLine = std::string(line);
        }
      }
      continue;
    }
    if (!records::HourlyReader::IsDataLine(line)) continue;
    if (index == records.size()) NotHourlyData("regels die de lezer anders telt");
    const records::HourRecord& record = records[index++];
    const auto answer = answers.find(record.station);
    if (answer == answers.end()) {
      NotHourlyData("het antwoord gaat over station " + std::to_string(record.station) +
                    ", gevraagd was " + StationsText(asked));
    }
    if (record.date < days.first || record.date > days.last) {
      NotHourlyData("het antwoord bevat " + records::DateText(record.date) +
                    ", buiten de gevraagde dagen");
    }
    answer->second.days[record.date].emplace_back(line);
  }
  for (auto& [station, answer] : answers) {
    answer.columnLine = columnLine;
    if (!stations.contains(station) && answer.days.empty()) {
      throw FetchError("station " + std::to_string(station) + " is bij het KNMI onbekend", false);
    }
    if (!stations.contains(station)) answer.stationLine.clear();
  }
  return answers;
}

std::string StationsText(std::span<const int> stations) {
  std::string text;
  for (const int station : stations) {
    if (!text.empty()) text += ", ";
    text += std::to_string(station);
  }
  return text;
}

}  // namespace fetch
