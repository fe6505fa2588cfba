// The day scores as CSV: a header line with Dutch column names, then one row
// per station, day and variant, with what each field cost last.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "series.h"

namespace records {

// The variant's name on the command line and in the output.
[[nodiscard]] std::string_view VariantCode(scoring::TScoreVariant variant);

class CsvWriter {
 public:
  // Nothing is closed: the caller owns `out`, named `name` in messages.
  explicit CsvWriter(std::FILE* out, std::string name = "standaarduitvoer");
  void Write(const DayScore& row);
  // Writes the header if no row did; throws std::runtime_error when
  // anything failed to write.
  void Flush();
  // Columns after the others: `header` (",a,b") on the header line, and on
  // each row the fields of its station (",1,2"; none: as many empty ones).
  // Before the first row.
  void AddColumns(std::string header, std::map<int, std::string> fields);

  static constexpr std::string_view kHeader =
      "station,datum,versie,nbw,wind,neerslag,mist,dagwaarde,ontbreekt";
  // After every other column: the points each field cost, empty for a day
  // without a grade.
  static constexpr std::string_view kCostsHeader = ",aftrek_nbw,aftrek_wind,aftrek_neerslag,aftrek_mist";

 private:
  void WriteHeader();
  void Field(std::string_view text);
  void AppendDate(std::chrono::sys_days date);

  std::FILE* out_;
  std::string name_;
  std::string extraHeader_;
  std::map<int, std::string> extraFields_;
  std::string extraEmpty_;
  bool headerWritten_ = false;
  std::string line_;
};

}  // namespace records
