#include "line_parser.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "clock.h"

namespace records {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

struct Domain {
  std::int32_t low;
  std::int32_t high;
};

// The values each column can hold: N in eighths (9: sky invisible), FH in
// 0.1 m/s, DR and SQ in 0.1 hour of a one-hour block (SQ -1: less than 0.05
// hour), RH in 0.1 mm (-1: less than 0.05 mm), M a flag.
constexpr std::int32_t kUnbounded = std::numeric_limits<std::int32_t>::max();
constexpr std::array<Domain, kColumns.size()> kDomains{{
    {0, 9},            // N
    {0, kUnbounded},   // FH
    {0, 10},           // DR
    {-1, kUnbounded},  // RH
    {0, 1},            // M
    {-1, 10},          // SQ
}};

// Columns only KNMI's daily files have (daily mean temperature, vector
// mean wind, evaporation, ...).
constexpr std::array<std::string_view, 6> kDailyColumns{"TG", "TN", "TX", "DDVEC", "FHVEC", "EV24"};
constexpr const char* kDailyDataMessage =
    "dit zijn daggegevens van het KNMI (etmgeg_...), een regel per dag; dagwaarde-reeks heeft "
    "uurgegevens nodig (uurgeg_..., een regel per uur): te vinden op de pagina 'Uurgegevens "
    "van het weer in Nederland' van het KNMI, of haal ze op met --ophalen";

// Written so that the compiler counts many bytes at once: a byte-sized
// counter cannot overflow within 255 bytes.
std::size_t CountCommas(std::string_view line) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t end = std::min(line.size(), at + 255);
    unsigned char partial = 0;
    for (; at < end; ++at) partial = static_cast<unsigned char>(partial + (line[at] == ',' ? 1 : 0));
    count += partial;
  }
  return count;
}

// The common field, up to eight bytes of blanks then digits ("   40"),
// read eight bytes at a time: the word ending at the field's last byte is
// checked and converted without a branch per byte. Anything else (a sign,
// trailing blanks, an empty field, a longer field) gives -1, and the
// byte-wise reading decides.
inline std::int64_t RightAlignedDigits(const char* fieldEnd, std::size_t length) {
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  if (length == 0 || length > 8) return -1;
  std::uint64_t word = 0;
  std::memcpy(&word, fieldEnd - 8, 8);  // little-endian: the field is the high bytes
  const std::uint64_t fieldBytes = ~std::uint64_t{0} << (8 * (8 - length));
  word = (word & fieldBytes) | (0x2020202020202020 & ~fieldBytes);
  // 0x80 in each byte that is zero.
  const auto zeroBytes = [](std::uint64_t x) { return ~(((x & kLow7) + kLow7) | x | kLow7); };
  const std::uint64_t blanks = zeroBytes(word ^ (0x20 * kOnes));
  const std::uint64_t highNibble3 = zeroBytes((word & (0xF0 * kOnes)) ^ (0x30 * kOnes));
  const std::uint64_t lowNibbleAbove9 = (((word & (0x0F * kOnes)) + 0x06 * kOnes) & (0x10 * kOnes)) << 3;
  const std::uint64_t digits = highNibble3 & ~lowNibbleAbove9;
  // Every byte a blank or a digit, and the digits a non-empty run at the end.
  if ((blanks | digits) != kHigh || digits == 0 || digits != (kHigh & (0 - (digits & (0 - digits))))) {
    return -1;
  }
  // Blanks count as leading zeros; then pairs, fours and eight digits are
  // combined by multiplication (10 * 256 + 1, 100 * 65536 + 1, ...).
  std::uint64_t value = word & (0x0F * kOnes) & ((digits >> 7) * 0xFF);
  value = (value * 2561) >> 8;
  value = ((value & 0x00FF00FF00FF00FF) * 6553601) >> 16;
  value = ((value & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
  return static_cast<std::int64_t>(value);
}

// Hourly records are from 1900 to next year (a forecast runs into it); a
// date outside is a typing error, and would make a calendar of centuries.
constexpr year kFirstYear{1900};

// By the later of the system's clock and the run's (DAGWAARDE_NU), so that
// a run set in a coming year reads that year's days.
year LastYear() {
  static const year last = [] {
    auto now = std::chrono::system_clock::now();
    try {
      now = std::max(now, care::Now());
    } catch (const care::ClockProblem&) {
      // Refused where the run reads its clock; the system's serves here.
    }
    return year_month_day{std::chrono::floor<std::chrono::days>(now)}.year() + std::chrono::years{1};
  }();
  return last;
}

}  // namespace

LineParser::LineParser(std::string fileName, std::size_t lineNumber, std::string_view columnLine,
                       std::span<const Column> read, std::span<const Column> required,
                       bool strict)
    : fileName_(std::move(fileName)), strict_(strict), lineNumber_(lineNumber) {
  ReadColumnLine(columnLine, read, required);
}

void LineParser::Parse(std::string_view line, std::size_t lineNumber, HourRecord& record) {
  lineNumber_ = lineNumber;
  line_ = line;
  ParseDataLine(line, record);
}

void LineParser::Fail(std::size_t lineNumber, std::string_view column,
                      const std::string& what) const {
  throw InputError(fileName_, lineNumber, column, what);
}

void LineParser::Fail(std::string_view column, const std::string& what) const {
  Fail(lineNumber_, column, what);
}

void LineParser::FailField(signed char role, const std::string& what) const {
  const auto at = std::find(roles_.begin(), roles_.end(), role);
  Fail(fieldNames_[static_cast<std::size_t>(at - roles_.begin())], what);
}

void LineParser::Unusable(signed char role, const std::string& what, std::string_view text,
                          std::int32_t& result) {
  if (strict_) FailField(role, what);
  flaws_.push_back({lineNumber_, static_cast<Column>(role), what, std::string(text), 0, {}, 0});
  result = kUnusable;
}

void LineParser::ReadColumnLine(std::string_view text, std::span<const Column> read,
                                std::span<const Column> required) {
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view name = TrimBlanks(text.substr(0, comma));
    signed char role = kUnused;
    if (name == "STN") role = kStation;
    if (name == "YYYYMMDD") role = kDate;
    if (name == "HH") role = kHour;
    for (Column column : kColumns) {
      if (name == kColumnNames[column]) role = static_cast<signed char>(column);
    }
    if (role != kUnused && std::find(roles_.begin(), roles_.end(), role) != roles_.end()) {
      Fail(name, "komt twee keer voor in de kolomregel");
    }
    if (role >= 0) present_[static_cast<std::size_t>(role)] = true;
    if (role >= 0 && std::find(read.begin(), read.end(), role) != read.end()) {
      valueFields_.emplace_back(roles_.size(), static_cast<Column>(role));
    }
    if (role == kStation) stationField_ = roles_.size();
    if (role == kDate) dateField_ = roles_.size();
    if (role == kHour) hourField_ = roles_.size();
    roles_.push_back(role);
    fieldNames_.emplace_back(name);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  const auto has = [this](std::string_view name) {
    return std::find(fieldNames_.begin(), fieldNames_.end(), name) != fieldNames_.end();
  };
  // KNMI's daily files (etmgeg_260.txt) look alike but have a line per day:
  // columns such as TG and DDVEC, and no HH.
  if (!has("HH") && has("YYYYMMDD") &&
      std::any_of(kDailyColumns.begin(), kDailyColumns.end(), has)) {
    Fail(0, "", kDailyDataMessage);
  }
  for (const std::string_view name : {"STN", "YYYYMMDD", "HH"}) {
    if (!has(name)) Fail(name, "ontbreekt in de kolomregel");
  }
  for (Column column : required) {
    if (!present_[column]) Fail(kColumnNames[column], "ontbreekt in de kolomregel");
  }
}

// [blanks] [-] digits [blanks], or blanks only (missing); at most 32 bits.
// False for a missing value. (Not an optional: returning one through memory
// stalls the hottest loop of the reader.) The common field takes the inline
// eight-byte path; the rest is read byte by byte.
inline bool LineParser::ParseInteger(std::string_view field, signed char role,
                                       std::int32_t& result) {
  const char* const fieldEnd = field.data() + field.size();
  if (fieldEnd - line_.data() >= 8) {
    const std::int64_t value = RightAlignedDigits(fieldEnd, field.size());
    if (value >= 0) {
      result = static_cast<std::int32_t>(value);
      return true;
    }
  }
  return ParseIntegerBytewise(field, role, result);
}

bool LineParser::ParseIntegerBytewise(std::string_view field, signed char role,
                                        std::int32_t& result) {
  const char* const fieldEnd = field.data() + field.size();
  const char* p = field.data();
  const char* const end = fieldEnd;
  while (p != end && IsBlank(*p)) ++p;
  if (p == end) return false;
  const char* const start = p;
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* const digits = p;
  std::int64_t value = 0;
  for (; p != end && static_cast<unsigned char>(*p - '0') < 10 && p - digits < 11; ++p) {
    value = value * 10 + (*p - '0');
  }
  const char* const digitsEnd = p;
  while (p != end && IsBlank(*p)) ++p;
  if (p != end || digitsEnd == digits ||
      value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0)) {
    const std::string_view text = TrimBlanks({start, static_cast<std::size_t>(end - start)});
    const std::string what = "onleesbaar getal \"" + std::string(text) + "\"";
    if (role < 0) FailField(role, what);
    Unusable(role, what, text, result);
    return true;
  }
  result = static_cast<std::int32_t>(negative ? -value : value);
  return true;
}

// Finds the commas of a line. Lines of one file mostly share their layout
// (fixed-width fields), so the positions of the previous line are tried
// first: same length, same number of commas and a comma at each of those
// positions means they are exactly this line's commas.
void LineParser::FindCommas(std::string_view line) {
  const std::size_t count = CountCommas(line);
  if (line.size() == commasLineLength_ && count == commas_.size() &&
      std::all_of(commas_.begin(), commas_.end(),
                  [line](std::size_t at) { return line[at] == ','; })) {
    return;
  }
  commas_.clear();
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == ',') commas_.push_back(at);
  }
  commasLineLength_ = line.size();
}

std::string_view LineParser::FieldText(std::string_view line, std::size_t field) const {
  const std::size_t begin = field == 0 ? 0 : commas_[field - 1] + 1;
  const std::size_t end = field == commas_.size() ? line.size() : commas_[field];
  return line.substr(begin, end - begin);
}

// Station and date repeat from line to line: read again only on change.
std::optional<std::int32_t> LineParser::RepeatedField::Read(LineParser& parser,
                                                              std::string_view text,
                                                              signed char role) {
  const bool same = text.size() == length &&
                    std::equal(text.begin(), text.end(), bytes.begin());
  if (!same) {
    std::int32_t number = 0;
    value = parser.ParseInteger(text, role, number) ? std::optional(number) : std::nullopt;
    length = text.size() <= bytes.size() ? text.size() : bytes.size() + 1;  // too long: never same
    std::copy_n(text.begin(), std::min(text.size(), bytes.size()), bytes.begin());
  }
  return value;
}

void LineParser::ParseDataLine(std::string_view line, HourRecord& record) {
  FindCommas(line);
  if (commas_.size() + 1 != roles_.size()) {
    const std::size_t fields = commas_.size() + 1;
    Fail("", std::to_string(fields) + (fields == 1 ? " veld" : " velden") +
                 ", de kolomregel noemt er " + std::to_string(roles_.size()));
  }
  const std::optional<std::int32_t> station =
      lastStationField_.Read(*this, FieldText(line, stationField_), kStation);
  const std::optional<std::int32_t> date =
      lastDateField_.Read(*this, FieldText(line, dateField_), kDate);
  std::int32_t value = 0;
  std::int32_t hour = 0;
  const bool hasHour = ParseInteger(FieldText(line, hourField_), kHour, hour);
  record.values = {};
  const std::size_t flawsBefore = flaws_.size();
  for (const auto& [field, column] : valueFields_) {
    if (!ParseInteger(FieldText(line, field), static_cast<signed char>(column), value)) continue;
    const Domain domain = kDomains[column];
    if (value != kUnusable && (value < domain.low || value > domain.high)) {
      Unusable(static_cast<signed char>(column),
               domain.high == kUnbounded
                   ? "waarde " + std::to_string(value) + " is kleiner dan " +
                         std::to_string(domain.low)
                   : "waarde " + std::to_string(value) + " ligt buiten " +
                         std::to_string(domain.low) + " t/m " + std::to_string(domain.high),
               std::to_string(value), value);
    }
    record.values[column] = value;
  }
  if (!station) FailField(kStation, "geen stationsnummer");
  if (*station <= 0) FailField(kStation, "ongeldig stationsnummer " + std::to_string(*station));
  if (!date) FailField(kDate, "geen datum");
  if (!hasHour) FailField(kHour, "geen uur");
  if (hour < 1 || hour > 24) {
    FailField(kHour, "uur " + std::to_string(hour) + " ligt niet tussen 1 en 24");
  }
  // Lines of one day share the date: it is turned into days once.
  if (*date != lastDateNumber_) {
    const year_month_day ymd{year{*date / 10000}, month{static_cast<unsigned>(*date / 100 % 100)},
                             day{static_cast<unsigned>(*date % 100)}};
    if (!ymd.ok()) FailField(kDate, "ongeldige datum " + std::to_string(*date));
    if (ymd.year() < kFirstYear || ymd.year() > LastYear()) {
      FailField(kDate, "datum " + std::to_string(*date) + " ligt buiten de jaren " +
                           std::to_string(static_cast<int>(kFirstYear)) + " t/m " +
                           std::to_string(static_cast<int>(LastYear())));
    }
    lastDateNumber_ = *date;
    lastDateDays_ = std::chrono::sys_days{ymd};
  }
  record.station = *station;
  record.date = lastDateDays_;
  record.hour = hour;
  for (std::size_t i = flawsBefore; i < flaws_.size(); ++i) {
    flaws_[i].station = record.station;
    flaws_[i].date = record.date;
    flaws_[i].hour = record.hour;
  }
}

}  // namespace records
