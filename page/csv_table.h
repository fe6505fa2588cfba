// A CSV file that a run of this program wrote, read back: the names of its
// header and its rows, each field found by its column's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace page {

class CsvTable {
 public:
  // Reads the text of a CSV: fields separated by commas, quoted where they
  // hold a comma, a quote or a line break. Throws std::runtime_error naming
  // `name` when a row has more or fewer fields than the header.
  static CsvTable Parse(std::string_view text, const std::string& name);
  // Reads the file at `path` (at most 64 MiB). Throws std::runtime_error.
  static CsvTable Read(const std::string& path);

  [[nodiscard]] std::size_t Rows() const { return rows_.size(); }
  [[nodiscard]] bool Has(std::string_view column) const;
  // The field of `column` in row `row`; empty when the header lacks it.
  [[nodiscard]] const std::string& At(std::size_t row, std::string_view column) const;

 private:
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace page
