#include "series.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "derivation.h"
#include "hourly_reader.h"
#include "knmi_stations.h"
#include "record_pipe.h"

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
  OpenRecord(const std::string& path, const ColumnSets& columns, bool strict)
      : source(path), lines(source), reader(lines, columns.read, columns.required, strict) {}
  ByteSource source;
  LineReader lines;
  HourlyReader reader;
};

struct Input {
  std::string path;
  std::optional<std::pair<int, sys_days>> first;  // station and date of its first line
  std::unique_ptr<OpenRecord> open;  // kept open only where it cannot be opened again
};

class SeriesJob {
 public:
  SeriesJob(const SeriesOptions& options, const RowSink& row)
      : options_(options),
        columns_(ColumnsOf(options.variants)),
        row_(row),
        days_(options.filter, [this](const StationDay& day) { ScoreDay(day); }) {}

  SeriesResult Run(const std::vector<std::string>& paths, const ProgressSink& progress) {
    std::vector<Input> inputs = Open(paths);
    for (std::size_t index = 0; index < inputs.size(); ++index) {
      if (!inputs[index].first) continue;  // no data lines
      Read(inputs[index], [&](std::optional<double> share) {
        if (progress) {
          progress(share ? std::optional((static_cast<double>(index) + *share) /
                                         static_cast<double>(inputs.size()))
                         : std::nullopt);
        }
      });
      inputs[index].open.reset();
    }
    days_.Finish();
    return std::move(result_);
  }

 private:
  // Reads every header and first line, and puts the inputs in the order of
  // their first station and date. Of several files each is opened again
  // when read, so that only one is open at a time; standard input, and a
  // lone file, stay open.
  std::vector<Input> Open(const std::vector<std::string>& paths) {
    std::vector<Input> inputs;
    for (const std::string& path : paths) {
      Input input{path, std::nullopt, std::make_unique<OpenRecord>(path, columns_, options_.strict)};
      for (const auto& [number, station] : input.open->reader.Stations()) {
        result_.stations.emplace(number, station);  // the first file's entry wins
      }
      input.first = input.open->reader.PeekFirst();
      if (path != "-" && paths.size() > 1) input.open.reset();
      inputs.push_back(std::move(input));
    }
    std::stable_sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) {
      return a.first && (!b.first || *a.first < *b.first);
    });
    return inputs;
  }

  template <class Progress>
  void Read(Input& input, const Progress& progress) {
    if (!input.open) input.open = std::make_unique<OpenRecord>(input.path, columns_, options_.strict);
    HourlyReader& reader = input.open->reader;
    input_ = &input;
    station_.reset();
    // Batches come parsed or as lines; either way every record is checked
    // for order and grouped into days here, in file order.
    LineParser parser = reader.Parser();
    RecordPipe pipe(input.open->lines, HourlyReader::IsDataLine, reader.Parser(),
                    options_.batchBytes, &keptBatches_);
    RecordPipe::Batch& batch = batch_;
    HourRecord record;
    while (pipe.Next(batch)) {
      if (batch.parsed) {
        for (std::size_t i = 0; i < batch.records.size(); ++i) {
          reader.CheckOrder(batch.records[i], batch.lines[i].number);
          Take(batch.records[i], batch.lines[i].number);
        }
        Note(batch.flaws);
        if (batch.parseError) std::rethrow_exception(batch.parseError);
      } else {
        for (const RecordPipe::Batch::Line& line : batch.lines) {
          parser.Parse(batch.Text(line), line.number, record);
          reader.CheckOrder(record, line.number);
          Take(record, line.number);
        }
        Note(parser.TakeFlaws());
      }
      progress(batch.progress);
    }
    EndStation();
  }

  // A record the filter keeps goes into its day; a new station is checked
  // against the files read before (an error then ends the run, so the day
  // it went into is never handed on).
  void Take(const HourRecord& record, std::size_t line) {
    if (!days_.Add(record)) return;
    if (!station_ || record.station != station_->number) StartStation(record, line);
    station_->last = record.date;
  }

  // Each station's days come from one file: a station that an earlier file
  // had must start after that file's last day of it.
  void StartStation(const HourRecord& record, std::size_t line) {
    EndStation();
    const auto seen = seen_.find(record.station);
    if (seen != seen_.end() && seen->second.last >= record.date) {
      throw InputError(input_->open->source.Name(), line, "",
                       "station " + std::to_string(record.station) + ", datum " +
                           DateText(record.date) + " staat ook in " + seen->second.file);
    }
    station_ = Station{record.station, record.date};
  }

  void EndStation() {
    if (station_) seen_.insert_or_assign(station_->number, Seen{station_->last, input_->path});
    station_.reset();
  }

  void Note(const std::vector<ValueFlaw>& flaws) {
    for (const ValueFlaw& flaw : flaws) {
      if (!options_.filter.Keeps(flaw.station, flaw.date)) continue;
      if (++result_.flawCount <= SeriesResult::kFlawsShown) {
        result_.firstFlaws.push_back(input_->open->source.Name() + ':' + std::to_string(flaw.line) +
                                     ": kolom " + std::string(kColumnNames[flaw.column]) + ": " +
                                     flaw.what);
      }
    }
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

  void ScoreDay(const StationDay& day) {
    const StationInfo* info = StationOf(day.station);
    for (TScoreVariant variant : options_.variants) {
      DayFields fields = DeriveFields(variant, day, info);
      score_.station = day.station;
      score_.date = day.date;
      score_.variant = variant;
      score_.score = ScoreText(variant, fields.texts);
      score_.texts = std::move(fields.texts);
      score_.missing = std::move(fields.missing);
      row_(score_);
    }
  }

  struct Station {
    int number;
    sys_days last;
  };
  struct Seen {
    sys_days last;
    std::string file;
  };

  const SeriesOptions& options_;
  ColumnSets columns_;
  const RowSink& row_;
  DayAssembler days_;
  SeriesResult result_;
  DayScore score_;
  const Input* input_ = nullptr;
  std::optional<Station> station_;  // the one being read
  std::map<int, Seen> seen_;        // stations of the files read before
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
