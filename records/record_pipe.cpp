#include "record_pipe.h"

#include <algorithm>

namespace records {
namespace {

constexpr std::size_t kBatchesWaiting = 1;

}  // namespace

RecordPipe::RecordPipe(LineReader& lines, bool (*isDataLine)(std::string_view), LineParser parser,
                       std::size_t batchBytes)
    : parser_(std::move(parser)), batchBytes_(batchBytes), thread_([this, &lines, isDataLine] { Split(lines, isDataLine); }) {}

RecordPipe::~RecordPipe() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

RecordPipe::Batch RecordPipe::TakeSpareBatch() {
  const std::lock_guard lock(mutex_);
  Batch batch;
  if (!spare_.empty()) {
    batch = std::move(spare_.back());
    spare_.pop_back();
  }
  batch.bytes.reserve(std::min(batchBytes_, kBatchBytes) + LineReader::kReadChunk);
  return batch;
}

void RecordPipe::Parse(Batch& batch) {
  batch.parsed = true;
  batch.records.resize(batch.lines.size());
  for (std::size_t i = 0; i < batch.lines.size(); ++i) {
    try {
      parser_.Parse(batch.Text(batch.lines[i]), batch.lines[i].number, batch.records[i]);
    } catch (const InputError&) {
      batch.records.resize(i);
      batch.parseError = std::current_exception();
      break;
    }
  }
  batch.flaws = parser_.TakeFlaws();
}

void RecordPipe::Split(LineReader& lines, bool (*isDataLine)(std::string_view)) {
  bool last = false;
  bool parseHere = false;
  while (!last) {
    Batch batch = TakeSpareBatch();
    std::exception_ptr error;
    try {
      while (batch.bytes.size() < batchBytes_) {
        const bool more = lines.NextLines(batch.bytes, [&](std::string_view text, std::size_t number) {
          if (isDataLine(text)) {
            batch.lines.push_back({static_cast<std::size_t>(text.data() - batch.bytes.data()),
                                   text.size(), number});
          }
        });
        if (!more) {
          last = true;
          break;
        }
      }
      batch.progress = lines.Source().Progress();
      parseHere = !parseHere;
      if (parseHere) Parse(batch);
    } catch (...) {
      error = std::current_exception();
      last = true;
    }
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
  // The batch handed back is kept for reuse: its memory stays allocated.
  batch.bytes.clear();
  batch.lines.clear();
  batch.parsed = false;
  batch.records.clear();
  batch.flaws.clear();
  batch.parseError = nullptr;
  spare_.push_back(std::move(batch));
  batch = std::move(ready_.front());
  ready_.pop_front();
  changed_.notify_all();
  return true;
}

}  // namespace records
