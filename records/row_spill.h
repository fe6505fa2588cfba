// The rows of a run over several files, held in a temporary file until all
// are read: files may come in any order and hold any stations, and the
// rows must still come out by station and date, with no row handed on
// before a clash between files is found. Rows are kept in runs of one
// station's days from one file; memory grows with the number of runs only.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "series.h"

namespace records {

class RowSpill {
 public:
  // Throws std::runtime_error when no temporary file can be made.
  RowSpill();
  ~RowSpill();
  RowSpill(const RowSpill&) = delete;
  RowSpill& operator=(const RowSpill&) = delete;

  // Keeps a row of `file`; rows of one file come by station and date.
  void Add(const DayScore& row, const std::string& file);
  // The file's rows are all there.
  void EndFile();

  // Called for the days between two runs of a station, first to last.
  using Gap = std::function<void(int station, std::chrono::sys_days first,
                                 std::chrono::sys_days last)>;
  // Hands on the rows by station and date, calling `gap` between runs, and
  // before a station's first run from `from` and after its last up to `to`;
  // a station of `stations` without any run gets `from` to `to` whole.
  // Throws InputError, before any row, when two runs of a station overlap
  // or interleave, naming both files and the first day they share.
  void Replay(const Gap& gap, const RowSink& row, std::optional<std::chrono::sys_days> from = {},
              std::optional<std::chrono::sys_days> to = {}, const std::set<int>& stations = {});

 private:
  struct Run {
    int station;
    std::chrono::sys_days first;
    std::chrono::sys_days last;
    std::string file;
    long begin;  // in the temporary file
    long end;
  };
  void EndRun();
  [[nodiscard]] long Offset() const;  // where the next row goes in the file
  void WritePending();
  [[noreturn]] void Failed() const;

  std::FILE* file_;
  std::string pending_;  // rows not yet written
  long written_ = 0;
  std::vector<Run> runs_;
  bool open_ = false;  // runs_.back() still takes rows
};

}  // namespace records
