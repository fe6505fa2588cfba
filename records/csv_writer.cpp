#include "csv_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "system_error.h"

namespace records {

std::string_view VariantCode(scoring::TScoreVariant variant) {
  constexpr std::array<std::string_view, 3> kCodes{"nmb", "wol", "zon"};
  return kCodes[static_cast<std::size_t>(variant)];
}

CsvWriter::CsvWriter(std::FILE* out, std::string name) : out_(out), name_(std::move(name)) {}

// Written with the first row (or at the end), so that input rejected at its
// start leaves no output at all.
void CsvWriter::WriteHeader() {
  if (headerWritten_) return;
  headerWritten_ = true;
  std::fwrite(kHeader.data(), 1, kHeader.size(), out_);
  std::fputs(extraHeader_.c_str(), out_);
  std::fwrite(kCostsHeader.data(), 1, kCostsHeader.size(), out_);
  std::fputc('\n', out_);
}

// Quoted only where the text holds a comma, a quote or a line break.
void CsvWriter::Field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    line_.append(text);
    return;
  }
  line_ += '"';
  for (char c : text) {
    if (c == '"') line_ += '"';
    line_ += c;
  }
  line_ += '"';
}

// YYYY-MM-DD; the years of the records have four digits.
void CsvWriter::AppendDate(std::chrono::sys_days date) {
  const std::chrono::year_month_day ymd{date};
  const auto digits = [this](unsigned value, int count) {
    char text[4];
    for (int i = count - 1; i >= 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
    line_.append(text, static_cast<std::size_t>(count));
  };
  digits(static_cast<unsigned>(static_cast<int>(ymd.year())) % 10000, 4);
  line_ += '-';
  digits(static_cast<unsigned>(ymd.month()), 2);
  line_ += '-';
  digits(static_cast<unsigned>(ymd.day()), 2);
}

void CsvWriter::Write(const DayScore& row) {
  WriteHeader();
  line_ = std::to_string(row.station);
  line_ += ',';
  AppendDate(row.date);
  line_ += ',';
  line_.append(VariantCode(row.variant));
  for (const std::string& text : row.texts) {
    line_ += ',';
    Field(text);
  }
  line_ += ',';
  Field(row.score);
  line_ += ',';
  Field(row.missing);
  if (!extraHeader_.empty()) {
    const auto extra = extraFields_.find(row.station);
    line_ += extra != extraFields_.end() ? extra->second : extraEmpty_;
  }
  if (row.costs) {
    for (const std::int32_t cost : *row.costs) {
      line_ += ',';
      line_ += static_cast<char>('0' + cost);
    }
  } else {
    line_ += ",,,,";
  }
  line_ += '\n';
  std::fwrite(line_.data(), 1, line_.size(), out_);
}

void CsvWriter::AddColumns(std::string header, std::map<int, std::string> fields) {
  extraEmpty_.assign(static_cast<std::size_t>(std::count(header.begin(), header.end(), ',')), ',');
  extraHeader_ = std::move(header);
  extraFields_ = std::move(fields);
}

void CsvWriter::Flush() {
  WriteHeader();
  if (std::fflush(out_) != 0 || std::ferror(out_) != 0) {
    throw std::runtime_error(name_ + ": schrijven mislukt: " + care::SystemErrorText(errno));
  }
}

}  // namespace records
