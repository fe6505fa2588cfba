#include "series.h"

#include <algorithm>
#include <array>

#include "derivation.h"
#include "hourly_reader.h"
#include "record_pipe.h"

namespace records {
namespace {

using scoring::TScoreVariant;

// The columns each variant cannot do without, by TScoreVariant. RH only
// stands in for a missing DR, so a file without it can still be scored.
constexpr std::array<std::array<Column, 4>, 3> kNeededColumns{{
    {N, FH, DR, M},   // svNMB
    {N, FH, DR, M},   // svWOL
    {SQ, FH, DR, M},  // svZon
}};

std::vector<Column> RequiredColumns(const std::vector<TScoreVariant>& variants) {
  std::vector<Column> columns;
  for (TScoreVariant variant : variants) {
    for (Column column : kNeededColumns[static_cast<std::size_t>(variant)]) {
      if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
        columns.push_back(column);
      }
    }
  }
  return columns;
}

}  // namespace

std::map<int, StationInfo> ScoreSeries(ByteSource& source, const SeriesOptions& options,
                                       const RowSink& row, const ProgressSink& progress) {
  const std::vector<Column> required = RequiredColumns(options.variants);
  LineReader lines(source);
  HourlyReader reader(lines, required);
  const std::map<int, StationInfo>& stations = reader.Stations();

  DayScore score;
  DayAssembler days(options.filter, [&](const StationDay& day) {
    const auto station = stations.find(day.station);
    const StationInfo* info = station == stations.end() ? nullptr : &station->second;
    for (TScoreVariant variant : options.variants) {
      DayFields fields = DeriveFields(variant, day, info);
      score.station = day.station;
      score.date = day.date;
      score.variant = variant;
      score.score = ScoreText(variant, fields.texts);
      score.texts = std::move(fields.texts);
      score.missing = std::move(fields.missing);
      row(score);
    }
  });

  // Batches come parsed or as lines; either way every record is checked
  // for order and grouped into days here, in file order.
  LineParser parser = reader.Parser();
  RecordPipe pipe(lines, HourlyReader::IsDataLine, reader.Parser());
  RecordPipe::Batch batch;
  HourRecord record;
  while (pipe.Next(batch)) {
    if (batch.parsed) {
      for (std::size_t i = 0; i < batch.records.size(); ++i) {
        reader.CheckOrder(batch.records[i], batch.lines[i].number);
        days.Add(batch.records[i]);
      }
      if (batch.parseError) std::rethrow_exception(batch.parseError);
    } else {
      for (const RecordPipe::Batch::Line& line : batch.lines) {
        parser.Parse(batch.Text(line), line.number, record);
        reader.CheckOrder(record, line.number);
        days.Add(record);
      }
    }
    if (progress) progress(batch.progress);
  }
  days.Finish();
  return stations;
}

}  // namespace records
