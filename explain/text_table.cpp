/*
 * Lays out cells in columns by first storing the rows and measuring them only in Lines, since a
 * width is known once all rows are in. Lines takes the widest cell per column, narrows the column
 * that gives way to the room left, and then pads and joins the cells. Widths are counted with
 * Shown in characters, so that multi-byte signs do not disturb the alignment.
 */
#include "text_table.h"

#include <algorithm>

#include "words.h"

namespace explain {

std::string CutTo(const std::string& text, std::size_t width) {
  if (Shown(text) <= width) return text;
  if (width == 0) return {};
  std::string cut;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A byte with the top bits 10 continues a UTF-8 character; it is copied along with its first
    // byte, so a character is not split.
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    // Stops at the start of character number `width`, which leaves one place for the ellipsis:
    // "Zandvoort" cut to 5 becomes "Zand…".
    if (starts && ++shown == width) break;
    cut += text[i];
  }
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut + "…";
}

std::string Wrapped(const std::string& text) {
  std::string wrapped;
  std::string line;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t to = text.find(' ', from);
    if (to == std::string::npos) to = text.size();
    const std::string word = text.substr(from, to - from);
    if (!line.empty() && Shown(line) + 1 + Shown(word) > kLineWidth) {
      wrapped += line + '\n';
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    from = to + 1;
  }
  return wrapped + line + '\n';
}

TextTable::TextTable(std::vector<Column> columns, std::optional<std::size_t> givesWay)
    : columns_(std::move(columns)), givesWay_(givesWay) {}

void TextTable::Add(std::vector<std::string> cells) {
  // Fills a short row with empty cells, so that Lines can pair every cell with a column.
  cells.resize(columns_.size());
  rows_.push_back({std::move(cells), false});
}

void TextTable::AddRunningOn(std::vector<std::string> cells) {
  // Not resized, because the last cell given is the one that runs on. There must be at least one,
  // as Lines subtracts 1 from the number of cells.
  rows_.push_back({std::move(cells), true});
}

std::string TextTable::Lines() const {
  std::vector<std::size_t> widths(columns_.size(), 0);
  for (const Row& row : rows_) {
    const std::size_t counted = row.runsOn ? row.cells.size() - 1 : row.cells.size();
    for (std::size_t c = 0; c < counted; ++c) widths[c] = std::max(widths[c], Shown(row.cells[c]));
  }
  if (givesWay_) {
    // The widest line the other columns make, then what is left for the
    // column that gives way.
    std::size_t others = 0;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (c != *givesWay_) others += widths[c];
      if (c > 0) others += Shown(columns_[c].before);
    }
    // The sizes are unsigned, so the comparison keeps the subtraction from wrapping round when the
    // other columns already fill the line.
    const std::size_t room = others < kLineWidth ? kLineWidth - others : 0;
    // With 80 characters taken by the rest, 20 remain, and a column of 25 is cut to 20. The floor
    // of 4 keeps something readable, even if the line then exceeds the width.
    widths[*givesWay_] = std::min(widths[*givesWay_], std::max<std::size_t>(room, 4));
  }
  std::string text;
  for (const Row& row : rows_) {
    std::string line;
    // The cells up to the last that is not empty.
    std::size_t used = row.cells.size();
    while (used > 0 && row.cells[used - 1].empty()) --used;
    for (std::size_t c = 0; c < used; ++c) {
      const std::string& full = row.cells[c];
      const std::string cell = givesWay_ && c == *givesWay_ ? CutTo(full, widths[c]) : full;
      const bool last = row.runsOn && c + 1 == row.cells.size();
      const std::string pad(last ? 0 : widths[c] - std::min(widths[c], Shown(cell)), ' ');
      if (c > 0) line += columns_[c].before;
      line += columns_[c].right ? pad + cell : cell + pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + '\n';
  }
  return text;
}

}  // namespace explain
