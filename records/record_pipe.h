// Reads hour records on a second thread, in batches, so that reading the
// file and scoring its days overlap. At most two batches wait at a time, so
// memory does not grow with the file.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "byte_source.h"
#include "hourly_reader.h"

namespace records {

class RecordPipe {
 public:
  struct Batch {
    std::vector<HourRecord> records;
    std::optional<double> progress;  // share of the input read after it
  };

  // Starts reading at once; `reader` and `source` belong to the reading
  // thread until this is destroyed.
  RecordPipe(HourlyReader& reader, ByteSource& source);
  ~RecordPipe();  // stops the reading thread and waits for it
  RecordPipe(const RecordPipe&) = delete;
  RecordPipe& operator=(const RecordPipe&) = delete;

  // The next batch, in file order; false after the last. An error of the
  // reader is thrown here once the records before it have been handed on.
  bool Next(Batch& batch);

  static constexpr std::size_t kBatchSize = 8192;

 private:
  void Read(HourlyReader& reader, ByteSource& source);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_;
  bool finished_ = false;  // the reader handed on its last batch or failed
  bool stopping_ = false;  // the consumer went away
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace records
