/*
 * Packs rows into bytes and gathers them in a buffer that goes to the temporary file in blocks,
 * while a list of runs remembers where each stretch of rows begins and ends. Offsets count the
 * written bytes plus the buffered ones, so a run can span several blocks. The rows of a file are
 * added first, then its end is marked. Replaying comes last: it sorts only the list of runs, then
 * seeks to each run and unpacks it.
 */
#include "row_spill.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <stdexcept>

#include "system_error.h"
#include "temporary_file.h"

namespace records {
namespace {

// A row in the file: station and date as 32-bit numbers, the variant as a
// byte, then each text as a 16-bit length and its bytes. Rows are gathered
// in memory and written in large blocks.
constexpr std::size_t kBlock = std::size_t{1} << 20;

template <class Number>
void Put(std::string& out, Number number) {
  // The number's bytes go out as they lie in memory; Get copies them back the same way, so the
  // width and signedness must match on both sides.
  out.append(reinterpret_cast<const char*>(&number), sizeof number);
}

void PutText(std::string& out, const std::string& text) {
  Put(out, static_cast<std::uint16_t>(text.size()));
  out.append(text);
}

// Reads from the front of `in`, which it shortens; false past its end.
template <class Number>
bool Get(std::string_view& in, Number& number) {
  if (in.size() < sizeof number) return false;
  // Copied rather than cast, because a number after a text may start at any address.
  std::memcpy(&number, in.data(), sizeof number);
  in.remove_prefix(sizeof number);
  return true;
}

bool GetText(std::string_view& in, std::string& text) {
  std::uint16_t size = 0;
  if (!Get(in, size) || in.size() < size) return false;
  text.assign(in.data(), size);
  in.remove_prefix(size);
  return true;
}

}  // namespace

RowSpill::RowSpill() : file_(care::UnnamedTemporaryFile()) {
  // Throwing here skips the destructor, so fclose never gets a null pointer.
  if (file_ == nullptr) Failed();
  std::setvbuf(file_, nullptr, _IONBF, 0);  // written in blocks already
  // A block is written only after the row that fills it, so the buffer needs room beyond kBlock.
  pending_.reserve(kBlock + (std::size_t{1} << 16));
}

RowSpill::~RowSpill() { std::fclose(file_); }

void RowSpill::Failed() const {
  throw std::runtime_error("tijdelijk bestand voor de rijen: " + care::SystemErrorText(errno));
}

void RowSpill::Add(const DayScore& row, const std::string& file) {
  // While open_ is set, runs_ is not empty, so back() is valid.
  if (!open_ || runs_.back().station != row.station) {
    EndRun();
    runs_.push_back({row.station, row.date, row.date, file, Offset(), 0});
    open_ = true;
  }
  runs_.back().last = row.date;
  Put(pending_, static_cast<std::int32_t>(row.station));
  Put(pending_, static_cast<std::int32_t>(row.date.time_since_epoch().count()));
  Put(pending_, static_cast<std::uint8_t>(row.variant));
  for (const std::string& text : row.texts) PutText(pending_, text);
  PutText(pending_, row.score);
  PutText(pending_, row.missing);
  // This byte tells Replay whether costs follow; each cost takes one byte, so it must lie in 0 to
  // 255.
  Put(pending_, static_cast<std::uint8_t>(row.costs.has_value()));
  if (row.costs) {
    for (const std::int32_t cost : *row.costs) Put(pending_, static_cast<std::uint8_t>(cost));
  }
  if (pending_.size() >= kBlock) WritePending();
}

long RowSpill::Offset() const { return written_ + static_cast<long>(pending_.size()); }

void RowSpill::WritePending() {
  if (std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size()) Failed();
  written_ += static_cast<long>(pending_.size());
  pending_.clear();
}

void RowSpill::EndRun() {
  if (open_) runs_.back().end = Offset();
  open_ = false;
}

// Without this, a next file starting with the same station would extend the run, and a clash
// between the two files would go unseen.
void RowSpill::EndFile() { EndRun(); }

void RowSpill::Replay(const Gap& gap, const RowSink& row, std::optional<std::chrono::sys_days> from,
                      std::optional<std::chrono::sys_days> to, const std::set<int>& stations) {
  EndRun();
  WritePending();
  // C requires a flush or a seek between writing a stream and reading it.
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) Failed();
  std::stable_sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
    return std::pair{a.station, a.first} < std::pair{b.station, b.first};
  });
  for (std::size_t i = 1; i < runs_.size(); ++i) {
    const Run& earlier = runs_[i - 1];
    const Run& later = runs_[i];
    // Checking neighbours is enough: sorted by first day, each run must end before the next
    // begins. Runs of 1 to 10 and 10 to 20 January clash; 1 to 10 and 11 to 20 do not.
    if (earlier.station == later.station && earlier.last >= later.first) {
      throw InputError(later.file, 0, "",
                       "overlapt met " + earlier.file + ": station " +
                           std::to_string(later.station) + ", vanaf " +
                           ShownDate(later.first));
    }
  }
  DayScore score;
  std::string bytes;
  const std::chrono::days day{1};
  auto runless = stations.begin();
  // Walks the ordered stations alongside the runs. With stations 1, 2 and 3 and runs of 2 only,
  // the call for 2 reports 1 and steps over 2; the closing call without a station reports 3.
  const auto runlessBefore = [&](std::optional<int> next) {
    for (; runless != stations.end() && (!next || *runless <= *next); ++runless) {
      if (from && to && *runless != next) gap(*runless, *from, *to);
    }
  };
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    const Run& run = runs_[i];
    runlessBefore(run.station);
    const bool firstOfStation = i == 0 || runs_[i - 1].station != run.station;
    // A run ending on the 3rd and one starting on the 7th leave a gap of the 4th to the 6th; one
    // starting on the 4th leaves none.
    if (!firstOfStation && runs_[i - 1].last + day < run.first) {
      gap(run.station, runs_[i - 1].last + day, run.first - day);
    }
    if (firstOfStation && from && *from < run.first) gap(run.station, *from, run.first - day);
    bytes.resize(static_cast<std::size_t>(run.end - run.begin));
    if (std::fseek(file_, run.begin, SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
      Failed();
    }
    std::string_view in(bytes);
    while (!in.empty()) {
      std::int32_t station = 0;
      std::int32_t date = 0;
      std::uint8_t variant = 0;
      // The fields must be read in the order Add puts them; after one short read the rest are
      // skipped.
      bool read = Get(in, station) && Get(in, date) && Get(in, variant);
      for (std::string& text : score.texts) read = read && GetText(in, text);
      read = read && GetText(in, score.score) && GetText(in, score.missing);
      std::uint8_t hasCosts = 0;
      read = read && Get(in, hasCosts);
      // The same DayScore serves all rows, so the costs of the row before must be dropped.
      score.costs.reset();
      if (read && hasCosts != 0) {
        scoring::FieldCosts costs{};
        for (std::int32_t& cost : costs) {
          std::uint8_t byte = 0;
          read = read && Get(in, byte);
          cost = byte;
        }
        score.costs = costs;
      }
      if (!read) Failed();
      score.station = station;
      score.date = std::chrono::sys_days{std::chrono::days{date}};
      score.variant = static_cast<scoring::TScoreVariant>(variant);
      row(score);
    }
    const bool lastOfStation = i + 1 == runs_.size() || runs_[i + 1].station != run.station;
    if (lastOfStation && to && run.last < *to) gap(run.station, run.last + day, *to);
  }
  runlessBefore(std::nullopt);
}

}  // namespace records
