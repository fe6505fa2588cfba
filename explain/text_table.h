// Lines of cells in aligned columns, as a terminal shows them: each column
// as wide as its widest cell (counted in characters, not bytes), joined by
// the column's own separator. One column may give way: its cells are cut
// ("…") so that no line is longer than the width.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace explain {

inline constexpr std::size_t kLineWidth = 100;

struct Column {
  bool right = false;          // aligned to the right (figures)
  std::string before = "  ";  // between this column and the one before
};

class TextTable {
 public:
  explicit TextTable(std::vector<Column> columns, std::optional<std::size_t> givesWay = std::nullopt);

  // A row of as many cells as columns; an empty cell leaves out its
  // separator, so that a short row does not end in one.
  void Add(std::vector<std::string> cells);
  // A row whose last cell runs on over the columns after it, and does not
  // widen its own ("geen dagwaarde: ...").
  void AddRunningOn(std::vector<std::string> cells);

  // The rows, each a line with its line end; no line ends in spaces.
  [[nodiscard]] std::string Lines() const;

 private:
  std::vector<Column> columns_;
  std::optional<std::size_t> givesWay_;
  struct Row {
    std::vector<std::string> cells;
    bool runsOn = false;
  };
  std::vector<Row> rows_;
};

// `text` in lines of at most kLineWidth characters, broken between words,
// each with its line end.
[[nodiscard]] std::string Wrapped(const std::string& text);

// `text` cut to `width` characters, its last one "…" when cut.
[[nodiscard]] std::string CutTo(const std::string& text, std::size_t width);

}  // namespace explain
