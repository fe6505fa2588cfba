#include "csv_writer.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace records {

std::string_view VariantCode(scoring::TScoreVariant variant) {
  constexpr std::array<std::string_view, 3> kCodes{"nmb", "wol", "zon"};
  return kCodes[static_cast<std::size_t>(variant)];
}

CsvWriter::CsvWriter(std::FILE* out) : out_(out) {
  line_.assign(kHeader).push_back('\n');
  std::fwrite(line_.data(), 1, line_.size(), out_);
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

void CsvWriter::Write(const DayScore& row) {
  const std::chrono::year_month_day ymd{row.date};
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  line_ = std::to_string(row.station);
  line_.append(",").append(date).append(",");
  line_.append(VariantCode(row.variant));
  for (const std::string& text : row.texts) {
    line_ += ',';
    Field(text);
  }
  line_ += ',';
  Field(row.score);
  line_ += ',';
  Field(row.missing);
  line_ += '\n';
  std::fwrite(line_.data(), 1, line_.size(), out_);
}

void CsvWriter::Flush() {
  if (std::fflush(out_) != 0 || std::ferror(out_) != 0) {
    throw std::runtime_error(std::string("schrijven mislukt: ") + std::strerror(errno));
  }
}

}  // namespace records
