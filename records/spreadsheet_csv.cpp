#include "spreadsheet_csv.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

#include "system_error.h"

namespace records {
namespace {

// "-6.25" and "43.3", but not "2024-06-01" or "1.2.3".
bool DecimalNumber(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const auto digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
      return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
  };
  return point != std::string_view::npos && digits(text.substr(0, point)) &&
         digits(text.substr(point + 1));
}

}  // namespace

std::string SpreadsheetField(std::string_view field) {
  std::string text(field);
  if (DecimalNumber(text)) text[text.find('.')] = ',';
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// Reads the CSV as it was written (fields quoted where they hold a comma,
// a quote or a line break) and writes each field again.
void CopyForSpreadsheet(std::FILE* from, std::FILE* to) {
  std::rewind(from);
  std::string field;
  std::string line;
  bool quoted = false;
  bool afterQuote = false;  // a quote inside quotes: the end, or the first of two
  char block[1 << 16];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, from)) > 0;) {
    for (std::size_t i = 0; i < got; ++i) {
      const char c = block[i];
      if (quoted) {
        if (afterQuote) {
          afterQuote = false;
          if (c == '"') {
            field += '"';
            continue;
          }
          quoted = false;  // the closing quote; c is read below
        } else if (c == '"') {
          afterQuote = true;
          continue;
        } else {
          field += c;
          continue;
        }
      }
      if (c == '"' && field.empty()) {
        quoted = true;
      } else if (c == ',') {
        line += SpreadsheetField(field) + ';';
        field.clear();
      } else if (c == '\n') {
        line += SpreadsheetField(field) + '\n';
        field.clear();
        std::fputs(line.c_str(), to);
        line.clear();
      } else {
        field += c;
      }
    }
  }
  if (std::ferror(from) != 0) {
    throw std::runtime_error("kan de CSV niet teruglezen: " + care::SystemErrorText(errno));
  }
  if (!field.empty() || !line.empty()) std::fputs((line + SpreadsheetField(field)).c_str(), to);
}

}  // namespace records
