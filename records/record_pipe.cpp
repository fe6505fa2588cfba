#include "record_pipe.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "signal_cleanup.h"

namespace records {
namespace {

constexpr std::size_t kBatchesWaiting = 1;

// A thread that lives as long as the process and runs one job at a time.
class Worker {
 public:
  static Worker& Instance() {
    static Worker worker;
    return worker;
  }
  ~Worker() {
    {
      const std::lock_guard lock(mutex_);
      quitting_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Starts the job unless one is running; false then.
  bool TryRun(std::function<void()> job) {
    {
      const std::lock_guard lock(mutex_);
      if (job_) return false;
      job_ = std::move(job);
    }
    changed_.notify_all();
    return true;
  }

 private:
  // The thread is made with the terminating signals held, which it keeps:
  // they are handled by the main thread alone, where the program holds them
  // while it makes a temporary file or starts a helper.
  Worker() {
    const care::SignalsHeld held;
    thread_ = std::thread([this] { Loop(); });
  }

  void Loop() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return job_ || quitting_; });
      if (!job_) return;
      lock.unlock();
      job_();  // job_ stays set while it runs: the worker is busy
      lock.lock();
      job_ = nullptr;
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  bool quitting_ = false;
  std::thread thread_;
};

}  // namespace

RecordPipe::RecordPipe(LineReader& lines, bool (*isDataLine)(std::string_view), LineParser parser,
                       std::size_t batchBytes, Batches* kept)
    : parser_(std::move(parser)), batchBytes_(batchBytes), kept_(kept) {
  if (kept_ != nullptr) spare_ = std::exchange(*kept_, {});
  auto split = [this, &lines, isDataLine] {
    Split(lines, isDataLine);
    const std::lock_guard lock(mutex_);
    splitting_ = false;
    changed_.notify_all();  // under the lock: the pipe may be destroyed right after
  };
  if (!Worker::Instance().TryRun(split)) {
    const care::SignalsHeld held;  // kept by the thread, as the worker's
    ownThread_ = std::thread(split);
  }
}

RecordPipe::~RecordPipe() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return !splitting_; });
  lock.unlock();
  if (ownThread_.joinable()) ownThread_.join();
  if (kept_ == nullptr) return;
  for (Batch& batch : ready_) {
    Clear(batch);
    spare_.push_back(std::move(batch));
  }
  *kept_ = std::move(spare_);
}

void RecordPipe::Clear(Batch& batch) {
  batch.bytes.clear();
  batch.lines.clear();
  batch.progress.reset();
  batch.parsed = false;
  batch.records.clear();
  batch.flaws.clear();
  batch.parseError = nullptr;
}

bool RecordPipe::ConsumerBusy() {
  const std::lock_guard lock(mutex_);
  return ready_.size() >= kBatchesWaiting;
}

RecordPipe::Batch RecordPipe::TakeSpareBatch(const LineReader& lines) {
  const std::lock_guard lock(mutex_);
  Batch batch;
  if (!spare_.empty()) {
    batch = std::move(spare_.back());
    spare_.pop_back();
  }
  // A batch ends with the read that passes its size: room for that read too.
  batch.bytes.reserve(batchBytes_ + lines.Capacity());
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
  // A batch is parsed here while the consumer is still busy with the one
  // before (it would wait otherwise), and handed on unparsed when the
  // consumer waits for it. The first is small, and batches then double up
  // to their full size, so that the consumer waits little for each file's
  // first lines, however many files there are.
  std::size_t batchBytes = std::min(batchBytes_, kFirstBatchBytes);
  while (!last) {
    Batch batch = TakeSpareBatch(lines);
    std::exception_ptr error;
    try {
      while (batch.bytes.size() < batchBytes) {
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
      if (ConsumerBusy()) Parse(batch);
      batchBytes = std::min(batchBytes_, batchBytes * 2);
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
  Clear(batch);
  spare_.push_back(std::move(batch));
  batch = std::move(ready_.front());
  ready_.pop_front();
  changed_.notify_all();
  return true;
}

}  // namespace records
