#include "series.h"

#include <algorithm>

#include "derivation.h"
#include "hourly_reader.h"
#include "record_pipe.h"

namespace records {
namespace {

using scoring::TScoreVariant;

// The columns a variant cannot do without. RH only stands in for a missing
// DR, so a file without it can still be scored.
std::vector<Column> ColumnsOf(TScoreVariant variant) {
  switch (variant) {
    case TScoreVariant::svNMB: return {N, FH, DR, M};
    case TScoreVariant::svWOL: return {N, FH, DR, M};
    case TScoreVariant::svZon: return {SQ, FH, DR, M};
  }
  return {};
}

}  // namespace

std::vector<Column> RequiredColumns(const std::vector<TScoreVariant>& variants) {
  std::vector<Column> columns;
  for (TScoreVariant variant : variants) {
    for (Column column : ColumnsOf(variant)) {
      if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
        columns.push_back(column);
      }
    }
  }
  return columns;
}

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

  RecordPipe pipe(lines, HourlyReader::IsDataLine);
  RecordPipe::Batch batch;
  HourRecord record;
  while (pipe.Next(batch)) {
    for (const RecordPipe::Batch::Line& line : batch.lines) {
      reader.Parse(batch.Text(line), line.number, record);
      days.Add(record);
    }
    if (progress) progress(batch.progress);
  }
  days.Finish();
  return stations;
}

}  // namespace records
