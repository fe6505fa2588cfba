/*
 * Reads an hourly record from a line source in a single pass. The constructor consumes the header
 * up to and including the column line, gathering stations and building the parser from that line,
 * so a constructed reader has a parser and stands at the first line after it. Next passes each
 * data line through the parser and then through CheckOrder, which remembers the previous record.
 * The static line tests use the same helpers as the constructor, so lines read elsewhere are
 * judged alike.
 */
#include "hourly_reader.h"

#include <algorithm>
#include <limits>
#include <charconv>

#include "printable.h"

namespace records {
namespace {


// A station table longer than any of KNMI's by far is no station table:
// past this the header is an error, so that memory stays bounded.
constexpr std::size_t kMaxStationLines = 5000;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A header line without a byte order mark (spreadsheets write one), its
// comment mark and leading blanks.
std::string_view HeaderText(std::string_view line) {
  while (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  // Blanks go first, so that an indented "#" is still at the front; just one "#" is removed, and
  // "## STN,..." is no column line.
  line = TrimBlanks(line);
  if (!line.empty() && line.front() == '#') line.remove_prefix(1);
  return TrimBlanks(line);
}

// "STN,YYYYMMDD,..." (the station table's head "STN  LON(east) ..." has no comma).
bool IsColumnText(std::string_view text) {
  const std::size_t comma = text.find(',');
  return comma != std::string_view::npos && TrimBlanks(text.substr(0, comma)) == "STN";
}

// Takes a number off the front of the text, leaving the rest for the next call. The number must
// end at a blank or at the end of the text, so "5.180x" fails as a whole instead of giving 5.180.
template <class Number>
bool TakeNumber(std::string_view& text, Number& value) {
  text = TrimBlanks(text);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || (end != text.data() + text.size() && !IsBlank(*end))) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

// "260:   5.180   52.100   1.90  De Bilt" or "375   5.707   51.659   22.00
// Volkel" (the text after any "#").
std::optional<std::pair<int, StationInfo>> StationText(std::string_view text) {
  const std::size_t digits = static_cast<std::size_t>(
      std::find_if(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; }) -
      text.begin());
  // Nine digits at most, 999999999, fit an int, so the conversion below cannot overflow.
  if (digits == 0 || digits > 9) return std::nullopt;
  std::string_view rest = text.substr(digits);
  if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
  // Something other than a blank after the number means another kind of line: "260,20240101,1"
  // stops here at its comma.
  if (!rest.empty() && !IsBlank(rest.front())) return std::nullopt;
  int station = 0;
  std::from_chars(text.data(), text.data() + digits, station);
  StationInfo info;
  double altitude = 0;
  // Longitude comes before latitude in the table. The altitude is read only to step past it, so
  // that what remains is the name.
  if (!TakeNumber(rest, info.longitude) || !TakeNumber(rest, info.latitude) ||
      !TakeNumber(rest, altitude)) {
    return std::nullopt;
  }
  // Degrees no place has: the station keeps its name, its place unknown.
  if (!(info.latitude >= -90 && info.latitude <= 90 && info.longitude >= -180 && info.longitude <= 180)) {
    // Not-a-number fails the std::isfinite test with which the sunshine percentage checks for a
    // place. The range test above is written as a negation so that a "nan" in the table ends up
    // here too.
    info.latitude = std::numeric_limits<double>::quiet_NaN();
    info.longitude = std::numeric_limits<double>::quiet_NaN();
  }
  // KNMI writes its files in Latin-1.
  info.name = care::Utf8Text(TrimBlanks(rest));
  return std::pair{station, std::move(info)};
}

}  // namespace

HourlyReader::HourlyReader(LineReader& lines, std::span<const Column> read,
                           std::span<const Column> required, bool strict)
    : lines_(lines) {
  std::size_t stationLines = 0;
  bool webPage = false;  // the first line that is not blank begins a tag
  bool seen = false;
  while (const std::optional<std::string_view> line = lines_.Next()) {
    if (!seen) {
      const std::string_view first = TrimBlanks(*line);
      seen = !first.empty();
      webPage = first.starts_with('<');
    }
    const std::string_view text = HeaderText(*line);
    if (IsColumnText(text)) {
      parser_.emplace(lines_.Source().Name(), lines_.LineNumber(), text, read, required, strict);
      return;
    }
    // Free text that does not fit the station layout is passed over without an error.
    if (auto station = StationText(text)) {
      // Counts lines, not distinct stations, so a table repeating one number also reaches the
      // limit.
      if (++stationLines > kMaxStationLines) {
        throw InputError(lines_.Source().Name(), lines_.LineNumber(), "",
                         "de kop heeft meer dan " + std::to_string(kMaxStationLines) +
                             " stationsregels");
      }
      // Where a number occurs twice, the later line wins.
      stations_.insert_or_assign(station->first, std::move(station->second));
    }
  }
  // Reached only when the input ended without a column line; a leading "<" by itself rejects
  // nothing.
  if (webPage) {
    throw NoColumnLine(lines_.Source().Name(), 0, "",
                       "dit is een webpagina (HTML), geen uurgegevens van het KNMI; bewaar het bestand achter de "
                       "link (bv. uurgeg_260_2021-2030.zip), niet de pagina");
  }
  throw NoColumnLine(lines_.Source().Name(), 0, "", "geen kolomregel (STN,YYYYMMDD,HH,...) gevonden");
}

// Tuples compare station first, then date, then hour: 260, 20240102, hour 1 may follow 260,
// 20240101, hour 24, though its hour is lower. Gaps pass; only a repeat or a step back is
// reported.
void HourlyReader::CheckOrder(const HourRecord& record, std::size_t lineNumber) {
  const auto current = std::tuple{record.station, record.date, record.hour};
  const auto previous = std::tuple{lastStation_, lastDate_, lastHour_};
  if (seenRecord_ && current <= previous) {
    const std::string where = "station " + std::to_string(record.station) + ", datum " +
                              DateText(record.date) + ", uur " + std::to_string(record.hour);
    if (current == previous) parser_->Fail(lineNumber, "", "regel herhaalt " + where);
    parser_->Fail(lineNumber, "",
                  "regel niet op volgorde: " + where + " na station " +
                      std::to_string(lastStation_) + ", datum " + DateText(lastDate_) + ", uur " +
                      std::to_string(lastHour_));
  }
  seenRecord_ = true;
  lastStation_ = record.station;
  lastDate_ = record.date;
  lastHour_ = record.hour;
}

// Leaves out CheckOrder on purpose: Next gets the same line again, and a record already remembered
// would then count as a repeat. Skipped blank and "#" lines are not put back.
std::optional<std::pair<int, std::chrono::sys_days>> HourlyReader::PeekFirst() {
  while (const std::optional<std::string_view> line = lines_.Next()) {
    if (!IsDataLine(*line)) continue;
    LineParser parser = *parser_;  // its flaws are noted when the line is read for real
    HourRecord record;
    parser.Parse(*line, lines_.LineNumber(), record);
    lines_.Unread();
    return std::pair{record.station, record.date};
  }
  return std::nullopt;
}

bool HourlyReader::IsColumnLine(std::string_view line) { return IsColumnText(HeaderText(line)); }

std::optional<std::pair<int, StationInfo>> HourlyReader::StationLine(std::string_view line) {
  return StationText(HeaderText(line));
}

// Tests the line with its "#" still on, unlike the header tests, because after the column line
// that mark means the line is to be skipped.
bool HourlyReader::IsDataLine(std::string_view line) {
  const std::string_view text = TrimBlanks(line);
  return !text.empty() && text.front() != '#';
}

// Overwrites the caller's record; at the end of the input it is left as it was.
bool HourlyReader::Next(HourRecord& record) {
  while (const std::optional<std::string_view> line = lines_.Next()) {
    if (!IsDataLine(*line)) continue;
    parser_->Parse(*line, lines_.LineNumber(), record);
    CheckOrder(record, lines_.LineNumber());
    return true;
  }
  return false;
}

}  // namespace records
