// Splits a byte source into lines, reading it in cache-sized chunks into one
// buffer that holds the line being split, so memory does not grow with the
// file. The buffer grows from one chunk as far as a long line needs. Line
// ends are "\n" or "\r\n", or "\r" throughout when the first one is; a last
// line may lack one.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "byte_source.h"

namespace records {

class LineReader {
 public:
  explicit LineReader(ByteSource& source);

  // The next line without its line end, valid until the next call; nullopt
  // at the end. Throws InputError for a line longer than kMaxLineLength.
  std::optional<std::string_view> Next();

  // Whole lines in bulk: appends the bytes of the next lines (as many as one
  // read brings, at least one) to `bytes`, and calls `line(text, number)`
  // for each, text without its line end, pointing into `bytes`. False at
  // the end. Throws like Next().
  template <class OnLine>
  bool NextLines(std::string& bytes, OnLine&& line);

  // Steps back over the line Next() returned last, so that it comes again;
  // only right after Next().
  void Unread() {
    begin_ = lastBegin_;
    --lineNumber_;
  }

  // The number of the line Next() returned last, counting from 1.
  [[nodiscard]] std::size_t LineNumber() const { return lineNumber_; }
  [[nodiscard]] ByteSource& Source() const { return source_; }
  // The most one read appends (see NextLines).
  [[nodiscard]] std::size_t Capacity() const { return capacity_; }

  static constexpr std::size_t kMaxLineLength = std::size_t{1} << 20;
  static constexpr std::size_t kReadChunk = std::size_t{1} << 17;

 private:
  // Makes [begin_, end_) hold at least one whole line (or the unterminated
  // last one); false when nothing is left.
  bool FillLine();
  // Turns lone CRs into line ends in the `count` bytes read at `from`.
  void TakeLineEnds(std::size_t from, std::size_t count);

  ByteSource& source_;
  std::size_t capacity_ = 0;
  std::unique_ptr<char[]> buffer_;  // capacity_ bytes, filled as read
  std::size_t begin_ = 0;           // first unsplit byte
  std::size_t lastBegin_ = 0;       // where the line Next() returned last began
  std::size_t end_ = 0;             // end of the bytes read
  bool atEnd_ = false;
  enum class LineEnds { kUnknown, kLineFeed, kCarriageReturn };
  LineEnds lineEnds_ = LineEnds::kUnknown;
  std::size_t lineNumber_ = 0;
};

template <class OnLine>
bool LineReader::NextLines(std::string& bytes, OnLine&& line) {
  if (!FillLine()) return false;
  const char* const begin = buffer_.get() + begin_;
  const char* end = buffer_.get() + end_;
  // Up to the last line end; all of the rest at the end of the input.
  if (!atEnd_) {
    while (end[-1] != '\n') --end;
  }
  const std::size_t start = bytes.size();
  bytes.append(begin, end);
  begin_ = static_cast<std::size_t>(end - buffer_.get());
  std::string_view rest = std::string_view(bytes).substr(start);
  while (!rest.empty()) {
    const std::size_t newline = rest.find('\n');
    std::string_view text = rest.substr(0, newline);
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line(text, ++lineNumber_);
  }
  return true;
}

}  // namespace records
