#include "record_pipe.h"

namespace records {
namespace {

constexpr std::size_t kBatchesWaiting = 2;

}  // namespace

RecordPipe::RecordPipe(HourlyReader& reader, ByteSource& source)
    : thread_([this, &reader, &source] { Read(reader, source); }) {}

RecordPipe::~RecordPipe() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void RecordPipe::Read(HourlyReader& reader, ByteSource& source) {
  bool last = false;
  while (!last) {
    Batch batch;
    batch.records.reserve(kBatchSize);
    std::exception_ptr error;
    try {
      // Each record is read straight into its place in the batch.
      while (batch.records.size() < kBatchSize) {
        if (!reader.Next(batch.records.emplace_back())) {
          batch.records.pop_back();
          break;
        }
      }
      batch.progress = source.Progress();
    } catch (...) {
      error = std::current_exception();
    }
    last = error != nullptr || batch.records.size() < kBatchSize;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_.size() < kBatchesWaiting || stopping_; });
    if (stopping_) return;
    ready_.push_back(std::move(batch));
    error_ = error;
    finished_ = last;
    changed_.notify_all();
  }
}

bool RecordPipe::Next(Batch& batch) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !ready_.empty() || finished_; });
  if (ready_.empty()) {
    if (error_) std::rethrow_exception(error_);
    return false;
  }
  batch = std::move(ready_.front());
  ready_.pop_front();
  changed_.notify_all();
  return true;
}

}  // namespace records
