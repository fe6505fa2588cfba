/*
 * Checks how HourlyReader turns KNMI hourly files, plain or zipped, into HourRecord values, and
 * how it reports what it cannot read. A test writes bytes into a scratch folder, stacks
 * ByteSource, LineReader and HourlyReader on that path, mostly through ReadAll, and compares the
 * records, the station table or the error text. The shared header strings have a fixed number of
 * lines, so expected messages can name exact line numbers. Strict reading ends in an InputError at
 * a bad value, while non-strict reading keeps the record and leaves the flaws to be taken from the
 * parser. The KnmiStation lookup is tested apart, without a file.
 */
#include "hourly_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "knmi_stations.h"
#include "series.h"

namespace records {
namespace {

using namespace std::chrono;

// A scratch folder, removed with the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp overwrites the six X's in place, so this must be a writable array and not a pointer
    // to a literal. It returns a pointer into the same array, which path_ copies before the array
    // goes out of scope.
    char pattern[] = "/tmp/dagwaarde-records-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  // Runs on an early return from a failed ASSERT as well, so tests need no cleanup of their own.
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  // Binary mode keeps carriage returns, byte order marks and zip bytes exactly as given. The
  // stream is a temporary that closes at the end of its statement, so the file is complete before
  // its path is returned. Writing the same name twice replaces the first file.
  [[nodiscard]] std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = path_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A .zip holding one file, written with libarchive.
std::string Zipped(const std::string& name, const std::string& bytes) {
  // libarchive writes into this fixed buffer and does not grow it. The extra 4096 bytes leave room
  // for the zip's own headers and directory around the content, which matters most when the
  // content is tiny or does not compress.
  std::vector<char> out(bytes.size() + 4096);
  std::size_t used = 0;
  archive* zip = archive_write_new();
  archive_write_set_format_zip(zip);
  archive_write_open_memory(zip, out.data(), out.size(), &used);
  archive_entry* entry = archive_entry_new();
  archive_entry_set_pathname(entry, name.c_str());
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_entry_set_perm(entry, 0644);
  archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
  archive_write_header(zip, entry);
  archive_write_data(zip, bytes.data(), bytes.size());
  archive_entry_free(entry);
  // Closing writes the zip's central directory at the end, so the count in `used` is final only
  // after this call.
  archive_write_close(zip);
  archive_write_free(zip);
  // Only the bytes written are returned; the zero-filled rest of the buffer would otherwise trail
  // the archive.
  return {out.data(), used};
}

// Reads a whole file in strict mode, so a bad value in a column that is read leaves as an
// InputError and no partial list is returned. All of kColumns are read where the file has them,
// but only those in `required` must be named by the column line; the others come back as nullopt
// when absent. With the default, a file without N is an error.
std::vector<HourRecord> ReadAll(const std::string& path, std::vector<Column> required = {N},
                                std::map<int, StationInfo>* stations = nullptr) {
  ByteSource source(path);
  LineReader lines(source);
  HourlyReader reader(lines, kColumns, required, /*strict=*/true);
  std::vector<HourRecord> records;
  // One record is reused for every line; push_back stores a copy, so later lines do not change
  // earlier results.
  HourRecord record;
  while (reader.Next(record)) records.push_back(record);
  // Copied after the last record, so a file with a header and no data lines still yields its
  // stations. When reading throws, the caller's map stays as it was.
  if (stations != nullptr) *stations = reader.Stations();
  return records;
}

const std::string kNewHeader =
    "# BRON: KONINKLIJK NEDERLANDS METEOROLOGISCH INSTITUUT (KNMI)\n"
    "# \n"
    "# STN         LON(east)   LAT(north)  ALT(m)      NAME\n"
    "# 260:         5.180       52.100       1.90  De Bilt\n"
    "# 380:         5.762       50.906     114.30  Maastricht\n"
    "# \n"
    "# YYYYMMDD = datum (YYYY=jaar,MM=maand,DD=dag)\n"
    "# STN,YYYYMMDD,   HH,   FH,   DR,   RH,    N,    M,   SQ\n"
    "# \n";

// The same columns as kNewHeader but without the leading marks, with truly empty lines and with
// one station instead of two.
const std::string kOldHeader =
    "BRON: KONINKLIJK NEDERLANDS METEOROLOGISCH INSTITUUT (KNMI)\n"
    "\n"
    "STN      LON(east)   LAT(north)     ALT(m)  NAME\n"
    "260:         5.180       52.100       1.90  De Bilt\n"
    "\n"
    "STN,YYYYMMDD,   HH,   FH,   DR,   RH,    N,    M,   SQ\n"
    "\n";

// Fields follow the column line: FH, DR, RH, N, M, SQ. SQ is blank in the first line and DR in the
// second, to show that a blank is a missing value, while -1 is a value of its own.
const std::string kTwoLines =
    "  260,20240101,    1,   40,    0,   -1,    9,    0,     \n"
    "  260,20240101,    2,   41,     ,    3,    8,    1,   -1\n";

// HourValues is ordered N, FH, DR, RH, M, SQ, not as in the file. The first line's 40, 0, -1, 9,
// 0, blank therefore becomes {9, 40, 0, -1, 0, nullopt}. The size is asserted first because the
// indexing below relies on it; that ASSERT leaves only this helper, not the calling test.
void ExpectTheTwoLines(const std::vector<HourRecord>& records) {
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[0].station, 260);
  EXPECT_EQ(records[0].date, sys_days{2024y / January / 1});
  EXPECT_EQ(records[1].hour, 2);
  EXPECT_EQ(records[0].values, (HourValues{9, 40, 0, -1, 0, std::nullopt}));
  EXPECT_EQ(records[1].values, (HourValues{8, 41, std::nullopt, 3, 1, -1}));
}

TEST(HourlyReader, reads_the_newer_header_with_comment_marks) {
  ScratchFolder scratch;
  std::map<int, StationInfo> stations;
  ExpectTheTwoLines(ReadAll(scratch.Write("new.txt", kNewHeader + kTwoLines), {N}, &stations));
  // Checked before the lookups because operator[] on a map would add an empty entry for a station
  // that was not read.
  ASSERT_EQ(stations.size(), 2U);
  EXPECT_EQ(stations[260].name, "De Bilt");
  // The table gives longitude before latitude, so checking both catches a swap of the two.
  EXPECT_DOUBLE_EQ(stations[380].latitude, 50.906);
  EXPECT_DOUBLE_EQ(stations[380].longitude, 5.762);
}

TEST(HourlyReader, reads_the_older_plain_header_and_windows_line_ends) {
  ScratchFolder scratch;
  std::string text;
  // Puts a carriage return before each line feed. A return that was not stripped would end up in
  // the last field, where the second line has its SQ value of -1.
  for (char c : kOldHeader + kTwoLines) {
    if (c == '\n') text += '\r';
    text += c;
  }
  std::map<int, StationInfo> stations;
  ExpectTheTwoLines(ReadAll(scratch.Write("old.txt", text), {N}, &stations));
  EXPECT_EQ(stations.at(260).name, "De Bilt");
}

TEST(HourlyReader, takes_columns_by_name_in_any_order_and_subset) {
  ScratchFolder scratch;
  const std::string text =
      "# STN,YYYYMMDD,   HH,    N,    T,   FH\n"
      "  260,20240101,    1,    5,  -12,  100\n";
  // The column line has N first and FH last, with T between them. T takes up a field but has no
  // place in HourValues, so its -12 must not shift FH: the result is N 5 and FH 100, and the four
  // columns the file lacks are nullopt.
  const auto records = ReadAll(scratch.Write("subset.txt", text), {N, FH});
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].values, (HourValues{5, 100, std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt}));
}

TEST(HourlyReader, reads_through_a_zip_archive) {
  ScratchFolder scratch;
  // The archive holds the same text as the plain-file test, so the same expectations apply once it
  // is unpacked.
  const std::string path =
      scratch.Write("uurgeg_260.zip", Zipped("uurgeg_260.txt", kNewHeader + kTwoLines));
  ExpectTheTwoLines(ReadAll(path));
}

TEST(HourlyReader, a_last_line_without_line_end_counts) {
  ScratchFolder scratch;
  std::string text = kNewHeader + kTwoLines;
  // Drops the final line feed, so the file ends directly after the -1 of the second line, which
  // must still give a record.
  text.pop_back();
  EXPECT_EQ(ReadAll(scratch.Write("cut.txt", text)).size(), 2U);
}

TEST(HourlyReader, reads_both_styles_of_station_table) {
  ScratchFolder scratch;
  const std::string path = scratch.Write(
      "stations.txt",
      "# STN         LON(east)   LAT(north)  ALT(m)      NAME\n"
      "# 310:         3.596       51.442       8.00  VLISSINGEN\n"   // downloaded files
      "# 375         5.707       51.659      22.00       Volkel\n"   // the script interface
      "# 2024 is not a station: text after a number\n"
      "# STN,YYYYMMDD,   HH,    N\n");
  std::map<int, StationInfo> stations;
  // There are no data lines after the column line, which is not an error: the returned list is
  // empty and only the stations matter. The size of 2 below also shows that the comment line
  // starting with 2024 was not taken as a station, although it begins with a number.
  ReadAll(path, {N}, &stations);
  ASSERT_EQ(stations.size(), 2U);
  EXPECT_EQ(stations.at(310).name, "VLISSINGEN");
  EXPECT_DOUBLE_EQ(stations.at(310).latitude, 51.442);
  EXPECT_EQ(stations.at(375).name, "Volkel");
  EXPECT_DOUBLE_EQ(stations.at(375).longitude, 5.707);
}

// A number that is not in the list gives an empty optional instead of a default StationInfo, which
// the two negative checks rely on.
TEST(KnmiStation, knows_the_stations_of_the_hourly_archive_and_no_others) {
  const std::optional<StationInfo> deBilt = KnmiStation(260);
  ASSERT_TRUE(deBilt);
  EXPECT_EQ(deBilt->name, "De Bilt");
  EXPECT_DOUBLE_EQ(deBilt->latitude, 52.100);
  EXPECT_DOUBLE_EQ(deBilt->longitude, 5.180);
  EXPECT_EQ(KnmiStation(340)->name, "Woensdrecht");
  EXPECT_FALSE(KnmiStation(261));
  EXPECT_FALSE(KnmiStation(0));
}

// An unusable value spoils only itself: it reads as kUnusable, the rest of
// the line is read, and it is noted with its line and column. Values of
// columns not read are not looked at.
struct FlawCase {
  std::string name;
  // Must end in a line feed, because the second data line is appended directly to it.
  std::string line;  // after the header of kNewHeader (line 10)
  Column column;
  // The bare description, without file, line or column, which a ValueFlaw carries in separate
  // fields.
  std::string what;
};

class FlawTest : public testing::TestWithParam<FlawCase> {};

TEST_P(FlawTest, spoils_only_the_value) {
  ScratchFolder scratch;
  // Only the second of kTwoLines is appended. The flawed line takes the place of hour 1, so hour 2
  // follows in order; appending both would repeat hour 1 and raise an error about the order
  // instead.
  const std::string path = scratch.Write("flaw.txt", kNewHeader + GetParam().line + kTwoLines.substr(kTwoLines.find('\n') + 1));
  ByteSource source(path);
  LineReader lines(source);
  const std::vector<Column> required{N};
  // Not strict, so the bad value is noted and Next still returns true; strict reading would throw
  // here.
  HourlyReader reader(lines, kColumns, required, /*strict=*/false);
  HourRecord record;
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.values[GetParam().column], kUnusable);
  // Looks at a neighbouring value to see that the rest of the line was read: N, which is 9, when
  // the flaw is in FH, and otherwise FH, which is 40.
  EXPECT_EQ(record.values[FH == GetParam().column ? N : FH], FH == GetParam().column ? 9 : 40);
  const std::vector<ValueFlaw> flaws = reader.Parser().TakeFlaws();
  ASSERT_EQ(flaws.size(), 1U);
  EXPECT_EQ(flaws[0].line, 10U);
  EXPECT_EQ(flaws[0].column, GetParam().column);
  EXPECT_EQ(flaws[0].what, GetParam().what);
  EXPECT_EQ(flaws[0].station, 260);
  EXPECT_EQ(flaws[0].date, sys_days{2024y / January / 1});
  ASSERT_TRUE(reader.Next(record));  // the next line as ever
  // The same record object is filled again, so full equality also shows that nothing of the flawed
  // line, kUnusable included, is carried over.
  EXPECT_EQ(record.values, (HourValues{8, 41, std::nullopt, 3, 1, -1}));
}

// Each line differs from the first of kTwoLines in a single field, so exactly one flaw can be
// noted. SQ allows -1 as well as 0 to 10, hence 11 as its first value too high.
INSTANTIATE_TEST_SUITE_P(
    Values, FlawTest,
    testing::Values(
        FlawCase{"cloud_cover_of_ten", "  260,20240101,    1,   40,    0,   -1,   10,    0,     \n", N,
                 "waarde 10 ligt buiten 0 t/m 9"},
        FlawCase{"cloud_cover_of_88", "  260,20240101,    1,   40,    0,   -1,   88,    0,     \n", N,
                 "waarde 88 ligt buiten 0 t/m 9"},
        FlawCase{"unreadable_wind", "  260,20240101,    1,   4x,    0,   -1,    9,    0,     \n", FH,
                 "onleesbaar getal \"4x\""},
        FlawCase{"fog_flag_of_two", "  260,20240101,    1,   40,    0,   -1,    9,    2,     \n", M,
                 "waarde 2 ligt buiten 0 t/m 1"},
        FlawCase{"sunshine_beyond_an_hour", "  260,20240101,    1,   40,    0,   -1,    9,    0,   11\n",
                 SQ, "waarde 11 ligt buiten -1 t/m 10"}),
    CaseName{});

TEST(HourlyReader, does_not_read_the_values_of_columns_it_was_not_asked_for) {
  ScratchFolder scratch;
  // N is 88 and SQ is x, both unusable. Because reading is strict, looking at either would throw,
  // so a successful Next proves they were skipped.
  const std::string path =
      scratch.Write("unread.txt", kNewHeader + "  260,20240101,    1,   40,    0,   -1,   88,    0,   x\n");
  ByteSource source(path);
  LineReader lines(source);
  // Given both as the columns to read and as the required ones. RH is left out too, so its valid
  // -1 also comes back as nullopt.
  const std::vector<Column> read{FH, DR, M};
  HourlyReader reader(lines, read, read, /*strict=*/true);
  HourRecord record;
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.values, (HourValues{std::nullopt, 40, 0, std::nullopt, 0, std::nullopt}));
}

// The last year the reader accepts, from the current date in UTC: a run in 2024 gives 2025. The
// expected messages have to be built from it because the limit moves with the clock.
int NextYear() {
  return static_cast<int>(year_month_day{floor<days>(system_clock::now())}.year()) + 1;
}

// Bad input: the error names the file, the line and the column.
struct BadInputCase {
  std::string name;
  std::string text;  // after the header of kNewHeader (line 10 onwards)
  // What follows the path in the message, compared in full, so a change of wording in the reader
  // has to be made here as well.
  std::string error;
};

class BadInputTest : public testing::TestWithParam<BadInputCase> {};

TEST_P(BadInputTest, is_reported_with_file_line_and_column) {
  ScratchFolder scratch;
  const std::string path = scratch.Write("bad.txt", kNewHeader + GetParam().text);
  try {
    ReadAll(path, {N, FH, DR, M});
    // Reached only when nothing was thrown. FAIL records a failure and returns without throwing,
    // so the catch below does not see it.
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.what(), path + GetParam().error);
  }
}

// Blanks around a number are dropped but not those inside it, and a number too large for 32 bits
// is unreadable instead of wrapping. The year limits are tested just outside: in 2024 the last
// accepted year is 2025, so the case uses 20260101 and expects "1900 t/m 2025". Lines are ordered
// by station first, then date, then hour: station 260 on 2 January after station 380 on 1 January
// is out of order although its date is later.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadInputTest,
    testing::Values(
        BadInputCase{"unreadable_number", "  260,20240101,    1,   4x,    0,   -1,    9,    0,    0\n",
                     ":10: kolom FH: onleesbaar getal \"4x\""},
        BadInputCase{"number_beyond_32_bits",
                     "  260,20240101,    1, 99999999999,    0,   -1,    9,    0,    0\n",
                     ":10: kolom FH: onleesbaar getal \"99999999999\""},
        BadInputCase{"inner_blank", "  260,20240101,    1,  4 0,    0,   -1,    9,    0,    0\n",
                     ":10: kolom FH: onleesbaar getal \"4 0\""},
        BadInputCase{"hour_zero", "  260,20240101,    0,   40,    0,   -1,    9,    0,    0\n",
                     ":10: kolom HH: uur 0 ligt niet tussen 1 en 24"},
        BadInputCase{"hour_25", "  260,20240101,   25,   40,    0,   -1,    9,    0,    0\n",
                     ":10: kolom HH: uur 25 ligt niet tussen 1 en 24"},
        BadInputCase{"no_hour", "  260,20240101,     ,   40,    0,   -1,    9,    0,    0\n",
                     ":10: kolom HH: geen uur"},
        BadInputCase{"impossible_date", "  260,20230229,    1,   40,    0,   -1,    9,    0,    0\n",
                     ":10: kolom YYYYMMDD: ongeldige datum 20230229"},
        BadInputCase{"date_of_nine_digits", "  260,120240101,    1,   40,    0,   -1,    9,    0,    0\n",
                     ":10: kolom YYYYMMDD: datum 120240101 ligt buiten de jaren 1900 t/m " +
                         std::to_string(NextYear())},
        // Hourly records start in 1900; a typing error must not make a
        // calendar of centuries.
        BadInputCase{"date_before_1900", "  260,18991231,    1,   40,    0,   -1,    9,    0,    0\n",
                     ":10: kolom YYYYMMDD: datum 18991231 ligt buiten de jaren 1900 t/m " +
                         std::to_string(NextYear())},
        BadInputCase{"date_after_next_year",
                     "  260," + std::to_string(NextYear() + 1) +
                         "0101,    1,   40,    0,   -1,    9,    0,    0\n",
                     ":10: kolom YYYYMMDD: datum " + std::to_string(NextYear() + 1) +
                         "0101 ligt buiten de jaren 1900 t/m " + std::to_string(NextYear())},
        BadInputCase{"station_zero", "    0,20240101,    1,   40,    0,   -1,    9,    0,    0\n",
                     ":10: kolom STN: ongeldig stationsnummer 0"},
        BadInputCase{"negative_station", " -260,20240101,    1,   40,    0,   -1,    9,    0,    0\n",
                     ":10: kolom STN: ongeldig stationsnummer -260"},
        BadInputCase{"one_field", "  260\n", ":10: 1 veld, de kolomregel noemt er 9"},
        BadInputCase{"cloud_cover_of_ten", "  260,20240101,    1,   40,    0,   -1,   10,    0,    0\n",
                     ":10: kolom N: waarde 10 ligt buiten 0 t/m 9"},
        BadInputCase{"negative_wind", "  260,20240101,    1,   -4,    0,   -1,    9,    0,    0\n",
                     ":10: kolom FH: waarde -4 is kleiner dan 0"},
        BadInputCase{"too_few_fields", "  260,20240101,    1,   40,    0\n",
                     ":10: 5 velden, de kolomregel noemt er 9"},
        BadInputCase{"too_many_fields", "  260,20240101,    1,   40,    0,   -1,    9,    0,    0,  1\n",
                     ":10: 10 velden, de kolomregel noemt er 9"},
        BadInputCase{"line_repeated",
                     "  260,20240101,    1,   40,    0,   -1,    9,    0,    0\n"
                     "  260,20240101,    1,   40,    0,   -1,    9,    0,    0\n",
                     ":11: regel herhaalt station 260, datum 20240101, uur 1"},
        BadInputCase{"hour_out_of_order",
                     "  260,20240101,    2,   40,    0,   -1,    9,    0,    0\n"
                     "  260,20240101,    1,   40,    0,   -1,    9,    0,    0\n",
                     ":11: regel niet op volgorde: station 260, datum 20240101, uur 1 na station "
                     "260, datum 20240101, uur 2"},
        BadInputCase{"station_out_of_order",
                     "  380,20240101,    1,   40,    0,   -1,    9,    0,    0\n"
                     "  260,20240102,    1,   40,    0,   -1,    9,    0,    0\n",
                     ":11: regel niet op volgorde: station 260, datum 20240102, uur 1 na station "
                     "380, datum 20240101, uur 1"}),
    CaseName{});

TEST(HourlyReader, a_needed_column_absent_is_one_error_at_the_column_line) {
  ScratchFolder scratch;
  const std::string path = scratch.Write("nosq.txt", "# STN,YYYYMMDD,   HH,    N\n");
  try {
    // SQ is missing and N is not, so the message names SQ alone. FH and the other absent columns
    // pass because they are not required. The file has no data lines, so the check cannot depend
    // on reading one.
    ReadAll(path, {N, SQ});
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.what(), path + ":1: kolom SQ: ontbreekt in de kolomregel");
  }
}

TEST(HourlyReader, other_bad_files_are_errors_not_crashes) {
  ScratchFolder scratch;
  const struct {
    std::string name;
    std::string bytes;
    std::string error;
  } kCases[] = {
      {"empty.txt", "", ": geen kolomregel (STN,YYYYMMDD,HH,...) gevonden"},
      {"nostation.txt", "YYYYMMDD,HH,N\n", ": geen kolomregel (STN,YYYYMMDD,HH,...) gevonden"},
      {"nohour.txt", "STN,YYYYMMDD,N\n", ":1: kolom HH: ontbreekt in de kolomregel"},
      {"damaged.zip", Zipped("a.txt", kNewHeader + kTwoLines).substr(0, 60),
       ": beschadigd of afgebroken zip-archief"},
      {"emptyzip.zip", std::string("PK\x03\x04", 4), ": beschadigd of afgebroken zip-archief"},
  };
  for (const auto& bad : kCases) {
    const std::string path = scratch.Write(bad.name, bad.bytes);
    try {
      // No value column is required, so the error for nohour.txt shows that HH is needed in any
      // case.
      ReadAll(path, {});
      // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
      ADD_FAILURE() << bad.name << ": no error";
    } catch (const InputError& error) {
      // Compares only the start of the message, so more detail may follow the expected text.
      EXPECT_EQ(std::string(error.what()).substr(0, path.size() + bad.error.size()),
                path + bad.error)
          << bad.name;
    }
  }
  EXPECT_THROW(ReadAll(scratch.Path() + "/absent.txt"), InputError);
}

// What spreadsheets and old editors write: a byte order mark before the
// column line, lines ended by CR alone. Both read as the plain file does.
TEST(HourlyReader, byte_order_marks_and_lone_carriage_returns_read_as_plain_text) {
  ScratchFolder scratch;
  const std::vector<HourRecord> plain = ReadAll(scratch.Write("plain.txt", kNewHeader + kTwoLines));
  // Guards the comparisons below, which would pass on two empty lists if the plain file itself
  // gave no records.
  ASSERT_EQ(plain.size(), 2U);
  std::string carriageReturns = kNewHeader + kTwoLines;
  // Leaves no line feed in the text, so the lone carriage returns are the only line ends.
  std::replace(carriageReturns.begin(), carriageReturns.end(), '\n', '\r');
  const struct {
    std::string name;
    std::string bytes;
  } kCases[] = {
      {"bom_at_start.txt", "\xEF\xBB\xBF" + kNewHeader + kTwoLines},
      {"bom_on_column_line.txt", [] {
         std::string text = kNewHeader + kTwoLines;
         // The comma in the search text matters: the heading of the station table also starts with
         // "# STN" but is followed by blanks, and the mark has to land before the column line.
         return text.insert(text.find("# STN,YYYYMMDD"), "\xEF\xBB\xBF");
       }()},
      {"carriage_returns.txt", carriageReturns},
      {"crlf.txt", [] {
         std::string text;
         for (char c : kNewHeader + kTwoLines) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return text;
       }()},
  };
  for (const auto& each : kCases) {
    std::vector<HourRecord> records;
    // If reading throws, the list stays empty and the size check below ends the test under the
    // name of this case.
    EXPECT_NO_THROW(records = ReadAll(scratch.Write(each.name, each.bytes))) << each.name;
    ASSERT_EQ(records.size(), plain.size()) << each.name;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(records[i].date, plain[i].date) << each.name;
      EXPECT_EQ(records[i].hour, plain[i].hour) << each.name;
      EXPECT_EQ(records[i].values, plain[i].values) << each.name;
    }
  }
}

// A header of millions of station lines would take memory without bound.
TEST(HourlyReader, a_station_table_of_thousands_of_lines_is_an_error) {
  ScratchFolder scratch;
  std::string header;
  for (int station = 1; station <= 5001; ++station) {
    header += "# " + std::to_string(station) + ":  5.180  52.100  1.90  Nergens\n";
  }
  // A complete header and two data lines follow, so the error cannot come from a missing column
  // line.
  const std::string path = scratch.Write("lang.txt", header + kNewHeader + kTwoLines);
  try {
    ReadAll(path);
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.what(), path + ":5001: de kop heeft meer dan 5000 stationsregels");
  }
}

}  // namespace
}  // namespace records
