#include "row_spill.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "system_error.h"

namespace records {
namespace {

// A row in the file: station and date as 32-bit numbers, the variant as a
// byte, then each text as a 16-bit length and its bytes.
template <class Number>
void Put(std::FILE* file, Number number) {
  std::fwrite(&number, sizeof number, 1, file);
}

void PutText(std::FILE* file, const std::string& text) {
  Put(file, static_cast<std::uint16_t>(text.size()));
  std::fwrite(text.data(), 1, text.size(), file);
}

template <class Number>
bool Get(std::FILE* file, Number& number) {
  return std::fread(&number, sizeof number, 1, file) == 1;
}

bool GetText(std::FILE* file, std::string& text) {
  std::uint16_t size = 0;
  if (!Get(file, size)) return false;
  text.resize(size);
  return std::fread(text.data(), 1, size, file) == size;
}

}  // namespace

RowSpill::RowSpill() : file_(std::tmpfile()) {
  if (file_ == nullptr) Failed();
}

RowSpill::~RowSpill() { std::fclose(file_); }

void RowSpill::Failed() const {
  throw std::runtime_error("tijdelijk bestand voor de rijen: " + SystemErrorText(errno));
}

void RowSpill::Add(const DayScore& row, const std::string& file) {
  if (!open_ || runs_.back().station != row.station) {
    EndRun();
    runs_.push_back({row.station, row.date, row.date, file, std::ftell(file_), 0});
    open_ = true;
  }
  runs_.back().last = row.date;
  Put(file_, static_cast<std::int32_t>(row.station));
  Put(file_, static_cast<std::int32_t>(row.date.time_since_epoch().count()));
  Put(file_, static_cast<std::uint8_t>(row.variant));
  for (const std::string& text : row.texts) PutText(file_, text);
  PutText(file_, row.score);
  PutText(file_, row.missing);
}

void RowSpill::EndRun() {
  if (open_) runs_.back().end = std::ftell(file_);
  open_ = false;
}

void RowSpill::EndFile() { EndRun(); }

void RowSpill::Replay(const Gap& gap, const RowSink& row) {
  EndRun();
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) Failed();
  std::stable_sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
    return std::pair{a.station, a.first} < std::pair{b.station, b.first};
  });
  for (std::size_t i = 1; i < runs_.size(); ++i) {
    const Run& earlier = runs_[i - 1];
    const Run& later = runs_[i];
    if (earlier.station == later.station && earlier.last >= later.first) {
      throw InputError(later.file, 0, "",
                       "overlapt met " + earlier.file + ": station " +
                           std::to_string(later.station) + ", vanaf datum " +
                           DateText(later.first));
    }
  }
  DayScore score;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    const Run& run = runs_[i];
    if (i > 0 && runs_[i - 1].station == run.station &&
        runs_[i - 1].last + std::chrono::days{1} < run.first) {
      gap(run.station, runs_[i - 1].last + std::chrono::days{1}, run.first - std::chrono::days{1});
    }
    if (std::fseek(file_, run.begin, SEEK_SET) != 0) Failed();
    while (std::ftell(file_) < run.end) {
      std::int32_t station = 0;
      std::int32_t date = 0;
      std::uint8_t variant = 0;
      bool read = Get(file_, station) && Get(file_, date) && Get(file_, variant);
      for (std::string& text : score.texts) read = read && GetText(file_, text);
      read = read && GetText(file_, score.score) && GetText(file_, score.missing);
      if (!read) Failed();
      score.station = station;
      score.date = std::chrono::sys_days{std::chrono::days{date}};
      score.variant = static_cast<scoring::TScoreVariant>(variant);
      row(score);
    }
  }
}

}  // namespace records
