#include "series.h"

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <utility>

#include "derivation.h"
#include "hourly_reader.h"
#include "knmi_stations.h"
#include "record_pipe.h"
#include "row_spill.h"

namespace records {
namespace {

using scoring::TScoreVariant;
using std::chrono::sys_days;

// Which columns each variant reads ('r'), and which of them it cannot do
// without ('R'). DR can be missing: the rain blocks then come from RH, and
// Weer Online's minutes stay empty.
constexpr std::array<std::array<char, kColumns.size()>, 3> kColumnUse{{
    // N    FH   DR   RH   M    SQ
    {'R', 'R', 'r', 'r', 'R', '-'},  // svNMB
    {'R', 'R', 'r', '-', 'R', '-'},  // svWOL
    {'-', 'R', 'r', 'r', 'R', 'R'},  // svZon
}};

struct ColumnSets {
  std::vector<Column> read;
  std::vector<Column> required;
};

ColumnSets ColumnsOf(const std::vector<TScoreVariant>& variants) {
  ColumnSets sets;
  for (Column column : kColumns) {
    bool read = false;
    bool required = false;
    for (TScoreVariant variant : variants) {
      const char use = kColumnUse[static_cast<std::size_t>(variant)][column];
      read = read || use != '-';
      required = required || use == 'R';
    }
    if (read) sets.read.push_back(column);
    if (required) sets.required.push_back(column);
  }
  return sets;
}

// One input, open: its bytes, lines and header.
struct OpenRecord {
  OpenRecord(const std::string& path, const std::string& member, const std::string& inputName)
      : source(path, member, inputName), lines(source) {}
  void ReadHeader(const ColumnSets& columns) {
    // Unusable values are judged by the job, which knows which it uses.
    reader.emplace(lines, columns.read, columns.required, /*strict=*/false);
  }
  ByteSource source;
  LineReader lines;
  std::optional<HourlyReader> reader;
};

struct Input {
  std::string path;
  std::string member;  // of an archive with several
  std::string name;    // for messages
  std::optional<std::pair<int, sys_days>> first;  // station and date of its first line
  std::unique_ptr<OpenRecord> open;  // kept open only where it cannot be opened again
};

class SeriesJob {
 public:
  SeriesJob(const SeriesOptions& options, const RowSink& row)
      : options_(options),
        columns_(ColumnsOf(options.variants)),
        row_(row) {}

  SeriesResult Run(const std::vector<std::string>& paths, const ProgressSink& progress) {
    std::vector<Input> inputs = Open(paths);
    if (inputs.size() > 1) spill_.emplace();
    // Of several files, the days up to the window's edges are filled in when
    // the rows are put in order.
    days_.emplace(options_.filter, [this](const StationDay& day) { ScoreDay(day); },
                  /*fillWindow=*/!spill_, options_.wholeSpan);
    days_->stationSeen = [this](int station) { result_.stationsFound.insert(station); };
    days_->stationSpan = [this](int station, std::chrono::sys_days first, std::chrono::sys_days last) {
      const auto [span, added] = result_.inputSpans.try_emplace(station, first, last);
      if (!added) {
        span->second.first = std::min(span->second.first, first);
        span->second.second = std::max(span->second.second, last);
      }
    };
    for (std::size_t index = 0; index < inputs.size(); ++index) {
      if (inputs[index].first) {
        Read(inputs[index], [&](std::optional<double> share) {
          if (progress) {
            progress(share ? std::optional((static_cast<double>(index) + *share) /
                                           static_cast<double>(inputs.size()))
                           : std::nullopt);
          }
        });
      }
      inputs[index].open.reset();
      // Each file's days are its own: days between files are filled in
      // when the rows are put in order.
      if (inputs[index].first || index + 1 == inputs.size()) days_->Finish();
      if (spill_) spill_->EndFile();
    }
    if (spill_) {
      spill_->Replay(
          [this](int station, sys_days first, sys_days last) {
            StationDay day;
            day.station = station;
            for (day.date = first; day.date <= last; day.date += std::chrono::days{1}) {
              ScoreDay(day, /*spilled=*/false);
            }
          },
          row_, options_.filter.from, options_.filter.to, result_.stationsFound);
    }
    return std::move(result_);
  }

 private:
  // Reads every header and first line, and puts the inputs in the order of
  // their first station and date. Of several files each is opened again
  // when read, so that only one is open at a time; standard input, and a
  // lone file, stay open. An archive with several files is an input per
  // hourly record in it.
  std::vector<Input> Open(const std::vector<std::string>& paths) {
    std::vector<Input> inputs;
    for (const std::string& path : paths) {
      auto open = std::make_unique<OpenRecord>(path, "", options_.inputName);
      const std::vector<std::string> members = open->source.Members();
      if (members.size() <= 1) {
        open->ReadHeader(columns_);
        inputs.push_back(Opened(path, "", std::move(open)));
        continue;
      }
      const std::string archiveName =
          path != "-" ? path : options_.inputName.empty() ? "(standaardinvoer)" : options_.inputName;
      std::vector<std::string> skipped;
      for (const std::string& member : members) {
        if (!open) open = std::make_unique<OpenRecord>(path, member, options_.inputName);
        try {
          open->ReadHeader(columns_);
        } catch (const NoColumnLine&) {
          skipped.push_back(member);
          open.reset();
          continue;
        }
        inputs.push_back(Opened(path, member, std::move(open)));
      }
      if (skipped.size() == members.size()) {
        std::string list;
        for (const std::string& member : members) list += (list.empty() ? "" : ", ") + member;
        throw InputError(archiveName, 0, "", "het zip-archief bevat geen uurgegevens, alleen " + list);
      }
      for (const std::string& member : skipped) {
        if (options_.notice) {
          options_.notice(archiveName + ": " + member + " overgeslagen: geen uurgegevens");
        }
      }
    }
    if (inputs.size() > 1) {
      for (Input& input : inputs) {
        if (input.path != "-" || !input.member.empty()) input.open.reset();
      }
    }
    std::stable_sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) {
      return a.first && (!b.first || *a.first < *b.first);
    });
    return inputs;
  }

  Input Opened(const std::string& path, const std::string& member, std::unique_ptr<OpenRecord> open) {
    for (const auto& [number, station] : open->reader->Stations()) {
      result_.stations.emplace(number, station);  // the first file's entry wins
    }
    Input input{path, member, open->source.Name(), open->reader->PeekFirst(), std::move(open)};
    return input;
  }

  template <class Progress>
  void Read(Input& input, const Progress& progress) {
    if (!input.open) {
      input.open = std::make_unique<OpenRecord>(input.path, input.member, options_.inputName);
      input.open->ReadHeader(columns_);
    }
    HourlyReader& reader = *input.open->reader;
    input_ = &input;
    // Batches come parsed or as lines; either way every record is checked
    // for order and grouped into days here, in file order. A batch's
    // unusable values are noted before its days are scored.
    LineParser parser = reader.Parser();
    RecordPipe pipe(input.open->lines, HourlyReader::IsDataLine, reader.Parser(),
                    options_.batchBytes, &keptBatches_);
    RecordPipe::Batch& batch = batch_;
    HourRecord record;
    while (pipe.Next(batch)) {
      if (batch.parsed) {
        Note(batch.flaws);
        for (std::size_t i = 0; i < batch.records.size(); ++i) {
          reader.CheckOrder(batch.records[i], batch.lines[i].number);
          days_->Add(batch.records[i]);
        }
        if (batch.parseError) std::rethrow_exception(batch.parseError);
      } else {
        for (const RecordPipe::Batch::Line& line : batch.lines) {
          parser.Parse(batch.Text(line), line.number, record);
          Note(parser.TakeFlaws());
          reader.CheckOrder(record, line.number);
          days_->Add(record);
        }
      }
      progress(batch.progress);
    }
  }

  // A flaw on a day the run scores is kept until its day is scored, which
  // tells whether a field needs it.
  void Note(const std::vector<ValueFlaw>& flaws) {
    for (const ValueFlaw& flaw : flaws) {
      if (!options_.filter.Keeps(flaw.station, flaw.date)) continue;
      std::string where = options_.describeFlaw
                              ? options_.describeFlaw(flaw)
                              : input_->name + ':' + std::to_string(flaw.line) + ": kolom " +
                                    std::string(kColumnNames[flaw.column]) + ": " + flaw.what;
      pending_.push_back({flaw, std::move(where)});
    }
  }

  void Count(std::string where) {
    if (++result_.flawCount <= SeriesResult::kFlawsShown) {
      result_.firstFlaws.push_back(std::move(where));
    }
  }

  // A kept flaw of this day that a field read is counted, or in strict mode
  // an error; the others on it, or on days before it, were not looked at.
  void JudgePending(const StationDay& day, const std::vector<std::pair<Column, int>>& used) {
    const auto at = std::pair{day.station, day.date};
    auto rest = pending_.begin();
    for (auto flaw = pending_.begin(); flaw != pending_.end(); ++flaw) {
      const auto of = std::pair{flaw->flaw.station, flaw->flaw.date};
      if (of > at) {
        if (rest != flaw) *rest = std::move(*flaw);
        ++rest;
        continue;
      }
      const bool read = of == at && std::find(used.begin(), used.end(),
                                               std::pair{flaw->flaw.column, flaw->flaw.hour}) !=
                                        used.end();
      if (read && options_.strict) throw InputError(flaw->where);
      if (read) Count(std::move(flaw->where));
    }
    pending_.erase(rest, pending_.end());
  }

  const StationInfo* StationOf(int number) {
    auto known = result_.stations.find(number);
    if (known == result_.stations.end()) {
      std::optional<StationInfo> listed = KnmiStation(number);
      if (!listed) return nullptr;
      known = result_.stations.emplace(number, std::move(*listed)).first;
    }
    return &known->second;
  }

  // Scores the day in each variant asked; its rows go to the spill while
  // several files are read, else on.
  void ScoreDay(const StationDay& day, bool spilled = true) {
    const StationInfo* info = StationOf(day.station);
    used_.clear();
    for (std::size_t i = 0; i < options_.variants.size(); ++i) {
      const TScoreVariant variant = options_.variants[i];
      if (i == 0 && !day.hasLines) NoteEmpty(day);
      DayFields fields;
      if (day.hasLines) {
        fields = DeriveFields(variant, day, info);
      } else {
        fields.missing = options_.noDataYetFrom && day.date >= *options_.noDataYetFrom
                             ? kNoDataYet
                             : kNoData;
      }
      used_.insert(used_.end(), fields.unusable.begin(), fields.unusable.end());
      DayScore& score = scores_[i];
      score.station = day.station;
      score.date = day.date;
      score.variant = variant;
      DayGrade grade = GradeOf(variant, fields.texts);
      score.score = std::move(grade.score);
      score.costs = grade.costs;
      score.texts = std::move(fields.texts);
      score.missing = std::move(fields.missing);
    }
    if (!pending_.empty()) JudgePending(day, used_);
    for (std::size_t i = 0; i < options_.variants.size(); ++i) {
      if (spill_ && spilled) {
        spill_->Add(scores_[i], input_->name);
      } else {
        row_(scores_[i]);
      }
    }
  }

  void NoteEmpty(const StationDay& day) { result_.emptyDays[day.station].Add(day.date); }

  struct PendingFlaw {
    ValueFlaw flaw;
    std::string where;
  };

  const SeriesOptions& options_;
  ColumnSets columns_;
  const RowSink& row_;
  std::optional<DayAssembler> days_;
  SeriesResult result_;
  std::vector<DayScore> scores_{options_.variants.size()};  // a day's rows, by variant
  std::vector<std::pair<Column, int>> used_;  // the unusable values a day's fields read
  const Input* input_ = nullptr;
  std::vector<PendingFlaw> pending_;
  std::optional<RowSpill> spill_;  // with several inputs
  // The batches' memory, kept from file to file.
  RecordPipe::Batches keptBatches_;
  RecordPipe::Batch batch_;
};

}  // namespace

std::vector<Column> ColumnsRead(const std::vector<TScoreVariant>& variants) {
  return ColumnsOf(variants).read;
}

SeriesResult ScoreSeries(const std::vector<std::string>& paths, const SeriesOptions& options,
                         const RowSink& row, const ProgressSink& progress) {
  return SeriesJob(options, row).Run(paths, progress);
}

}  // namespace records
