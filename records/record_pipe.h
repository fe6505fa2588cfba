// Splits the record into lines on a second thread, in batches, so that
// reading the file overlaps with parsing and scoring its lines; that thread
// also parses every other batch, which evens the work of the two. At most
// one batch waits at a time, so memory does not grow with the file. The
// second thread is one kept for the whole process, so that files read one
// after another do not each start a thread; a pipe made while another is
// still splitting gets a thread of its own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "hour_record.h"
#include "line_parser.h"
#include "line_reader.h"

namespace records {

class RecordPipe {
 public:
  // The data lines of a stretch of the file, in order.
  struct Batch {
    struct Line {
      std::size_t offset;  // into bytes
      std::size_t length;
      std::size_t number;  // in the file
    };
    std::string bytes;
    std::vector<Line> lines;
    std::optional<double> progress;  // share of the input read after it
    // Parsed already: records[i] is lines[i], up to a line that failed,
    // whose error follows the records.
    bool parsed = false;
    std::vector<HourRecord> records;
    std::vector<ValueFlaw> flaws;  // of those records, in line order
    std::exception_ptr parseError;

    [[nodiscard]] std::string_view Text(const Line& line) const {
      return std::string_view(bytes).substr(line.offset, line.length);
    }
  };

  // Batches kept from one pipe to the next, so that files read one after
  // another reuse the same memory instead of touching fresh pages.
  using Batches = std::vector<Batch>;

  // Starts splitting at once; `lines` belongs to the splitting thread until
  // this is destroyed. `isDataLine` picks the lines handed on; `parser`
  // reads those of the batches parsed there. A batch holds about
  // `batchBytes` of the file. The pipe takes its batches from `kept`, and
  // leaves them there when destroyed.
  RecordPipe(LineReader& lines, bool (*isDataLine)(std::string_view), LineParser parser,
             std::size_t batchBytes = kBatchBytes, Batches* kept = nullptr);
  ~RecordPipe();  // stops the splitting and waits for it to end
  RecordPipe(const RecordPipe&) = delete;
  RecordPipe& operator=(const RecordPipe&) = delete;

  // The next batch, in file order; false after the last. The batch passed in
  // is taken back for reuse. An error met while splitting is thrown here
  // once the lines before it have been handed on.
  bool Next(Batch& batch);

  static constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
  static constexpr std::size_t kFirstBatchBytes = std::size_t{1} << 16;

 private:
  void Split(LineReader& lines, bool (*isDataLine)(std::string_view));
  void Parse(Batch& batch);
  static void Clear(Batch& batch);
  Batch TakeSpareBatch(const LineReader& lines);
  bool ConsumerBusy();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_;
  std::vector<Batch> spare_;  // handed back by the consumer, for reuse
  bool finished_ = false;  // the last batch is handed on, or splitting failed
  bool stopping_ = false;  // the consumer went away
  bool splitting_ = true;  // Split() has not returned yet
  std::exception_ptr error_;
  LineParser parser_;
  std::size_t batchBytes_;
  Batches* kept_;
  std::thread ownThread_;  // only where the process's thread was busy
};

}  // namespace records
