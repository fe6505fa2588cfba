/*
 * Turns CSV text into a header and rows of equal width, and looks fields up by column name. Read
 * loads a file and hands it to Parse, which walks the text with one cursor that Fields moves on
 * line by line. Because Parse refuses uneven rows, At can use a header position as an index into
 * any row.
 */
#include "csv_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "system_error.h"

namespace page {

namespace {

constexpr std::size_t kMostBytes = std::size_t{64} << 20;

// The fields of the line starting at `at`, which is moved past its end.
std::vector<std::string> Fields(std::string_view text, std::size_t& at) {
  // Starts with one field, so an empty line counts as one empty field and fails the width check in
  // a wider table.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (quoted) {
      if (c != '"') {
        // Inside quotes commas and line breaks are plain text, and a doubled quote stands for one:
        // 1,"a ""b"", c" gives the fields 1 and a "b", c.
        fields.back() += c;
      } else if (at + 1 < text.size() && text[at + 1] == '"') {
        fields.back() += '"';
        ++at;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\n') {
      ++at;
      break;
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

CsvTable CsvTable::Parse(std::string_view text, const std::string& name) {
  CsvTable table;
  std::size_t at = 0;
  if (text.empty()) throw std::runtime_error(name + ": leeg");
  table.header_ = Fields(text, at);
  for (std::size_t line = 2; at < text.size(); ++line) {
    std::vector<std::string> fields = Fields(text, at);
    if (fields.size() != table.header_.size()) {
      throw std::runtime_error(name + ": regel " + std::to_string(line) + " heeft " +
                               std::to_string(fields.size()) + (fields.size() == 1 ? " veld" : " velden") +
                               " in plaats van " + std::to_string(table.header_.size()));
    }
    table.rows_.push_back(std::move(fields));
  }
  return table;
}

CsvTable CsvTable::Read(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw std::runtime_error(path + ": " + care::SystemErrorText(errno));
  std::string text;
  char block[1 << 16];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file.get())) > 0;) {
    text.append(block, got);
    if (text.size() > kMostBytes) throw std::runtime_error(path + ": groter dan 64 MiB");
  }
  // fread returns 0 both at the end and on an error; without this check a half-read file would be
  // parsed as whole.
  if (std::ferror(file.get()) != 0) throw std::runtime_error(path + ": " + care::SystemErrorText(errno));
  return Parse(text, path);
}

bool CsvTable::Has(std::string_view column) const {
  return std::find(header_.begin(), header_.end(), column) != header_.end();
}

const std::string& CsvTable::At(std::size_t row, std::string_view column) const {
  // Static, so that the reference returned for an unknown column or row stays valid after the
  // call.
  static const std::string kNone;
  const auto found = std::find(header_.begin(), header_.end(), column);
  if (found == header_.end() || row >= rows_.size()) return kNone;
  return rows_[row][static_cast<std::size_t>(found - header_.begin())];
}

}  // namespace page
