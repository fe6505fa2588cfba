#include "line_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "hour_record.h"

namespace records {

namespace {

// One read chunk, or less for a file that is smaller: short inputs (many
// small files, a fuzzer's) then take no more memory than they need.
std::size_t FirstCapacity(const ByteSource& source) {
  constexpr std::size_t kSmallest = std::size_t{1} << 12;
  const std::optional<std::uint64_t> size = source.Size();
  if (!size || *size >= LineReader::kReadChunk) return LineReader::kReadChunk;
  return std::max(kSmallest, std::bit_ceil(static_cast<std::size_t>(*size) + 1));
}

}  // namespace

// Old Mac files end their lines in a lone CR. The first line end of the
// input tells: a CR not followed by LF makes every CR a line end.
void LineReader::TakeLineEnds(std::size_t from, std::size_t count) {
  char* bytes = buffer_.get() + from;
  if (lineEnds_ == LineEnds::kUnknown) {
    const auto* end = std::find_if(bytes, bytes + count, [](char c) { return c == '\r' || c == '\n'; });
    if (end != bytes + count && *end == '\n') lineEnds_ = LineEnds::kLineFeed;
    if (end != bytes + count && *end == '\r') {
      if (end + 1 != bytes + count) {
        lineEnds_ = end[1] == '\n' ? LineEnds::kLineFeed : LineEnds::kCarriageReturn;
      } else if (atEnd_ || count == 0) {
        lineEnds_ = LineEnds::kCarriageReturn;
      }
    }
    if (lineEnds_ == LineEnds::kCarriageReturn) {  // also a CR that ended the last read
      count += static_cast<std::size_t>(bytes - (buffer_.get() + begin_));
      bytes = buffer_.get() + begin_;
    }
  }
  if (lineEnds_ == LineEnds::kCarriageReturn) std::replace(bytes, bytes + count, '\r', '\n');
}

LineReader::LineReader(ByteSource& source)
    : source_(source), capacity_(FirstCapacity(source)), buffer_(new char[capacity_]) {}

bool LineReader::FillLine() {
  while (true) {
    if (std::memchr(buffer_.get() + begin_, '\n', end_ - begin_) != nullptr ||
        (atEnd_ && begin_ < end_)) {
      return true;
    }
    if (atEnd_) return false;
    if (begin_ > 0) {
      std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (end_ == kMaxLineLength) {
      throw InputError(source_.Name(), lineNumber_ + 1, "",
                       "regel langer dan " + std::to_string(kMaxLineLength) + " tekens");
    }
    if (end_ == capacity_) {  // a line longer than the buffer so far
      const std::size_t capacity = std::min(2 * capacity_, kMaxLineLength);
      std::unique_ptr<char[]> larger(new char[capacity]);
      std::memcpy(larger.get(), buffer_.get(), end_);
      buffer_ = std::move(larger);
      capacity_ = capacity;
    }
    // Read in chunks that stay in the processor's cache until split.
    const std::size_t got =
        source_.Read({buffer_.get() + end_, std::min(capacity_ - end_, kReadChunk)});
    if (got == 0) atEnd_ = true;
    TakeLineEnds(end_, got);
    end_ += got;
  }
}

std::optional<std::string_view> LineReader::Next() {
  if (!FillLine()) return std::nullopt;
  const char* const begin = buffer_.get() + begin_;
  const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', end_ - begin_));
  const char* const lineEnd = newline != nullptr ? newline : buffer_.get() + end_;
  std::string_view line(begin, static_cast<std::size_t>(lineEnd - begin));
  lastBegin_ = begin_;
  begin_ = newline != nullptr ? static_cast<std::size_t>(newline + 1 - buffer_.get()) : end_;
  ++lineNumber_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace records
