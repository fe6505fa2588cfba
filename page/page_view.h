// What the page shows, in the program's plain Dutch, made from the CSV of
// the runs it is made of: per place the coming days with what each field
// cost and the odds beside the month's normal, the weekend, the past 30
// days as observed and how right the odds were; the country's field maps;
// when it was made and from what. Every value is handed to the template as
// text, which escapes it.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "csv_table.h"

namespace page {

// A picture of the page: its file name in the page's folder and its size.
struct Picture {
  std::string file;
  int width = 0;
  int height = 0;
};

// One station or place and its parts' tables.
struct PlaceView {
  std::string name;   // "De Bilt", "Zandvoort"
  std::string about;  // "KNMI-station De Bilt (260)"
  CsvTable forecast;
  CsvTable odds;
  std::string observedAbout;  // the station observed, and how far away
  CsvTable observed;
  // The check of the odds in the log, by lead and per day; none when the
  // log has no odds of the place yet.
  std::optional<CsvTable> record;
  std::optional<CsvTable> recordDays;
  Picture forecastPicture;
  Picture oddsPicture;
  Picture observedPicture;
};

struct PageView {
  std::chrono::sys_time<std::chrono::minutes> made;
  std::optional<std::chrono::sys_time<std::chrono::minutes>> modelRun;  // the odds' run
  std::vector<PlaceView> places;
  int gridKm = 10;
  CsvTable country;  // today and tomorrow
  CsvTable weekend;
  Picture countryPicture;
  Picture weekendPicture;
  bool placeNames = false;  // a place was asked by its name (GeoNames)
};

// The page as HTML, from the template, every value escaped.
[[nodiscard]] std::string RenderPage(const PageView& view);

// Of the days `dates` ("2026-06-10", in order), those of the coming
// weekend: the first Saturday and the Sunday after it, or the first day
// alone when it is a Sunday.
[[nodiscard]] std::vector<std::string> WeekendOf(const std::vector<std::string>& dates);

// How right one variant's odds were at one lead: the days the check
// counted, how often "7 of hoger" was said rightly (a chance of 50 % or
// more on a day of 7 or higher, or less on a lower one) of the days that
// were observed, and the skill against the climate.
struct LeadRecord {
  int days = 0;
  int hits = 0;
  int counted = 0;
  std::optional<int> skill;
};
// Per lead, from the check's figures (`summary`) and its days (`perDay`).
[[nodiscard]] std::map<int, LeadRecord> RecordOf(const CsvTable& summary, const CsvTable& perDay,
                                                 const std::string& variant);

// The words of the pictures' alt texts and the tables, for tests.
// "wo 10 jun 2, do 11 jun 7": each day of `variant` and its grade.
[[nodiscard]] std::string GradesInWords(const CsvTable& days, const std::string& variant);

}  // namespace page
