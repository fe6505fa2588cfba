#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "csv_table.h"
#include "output_file.h"
#include "page_folder.h"
#include "page_view.h"

namespace page {
namespace {

namespace fs = std::filesystem;

// A part's CSV read back: quoted fields (a place's name with a comma or a
// quote in it), a Windows line end, a last line without one.
TEST(CsvTable, reads_the_fields_by_their_column) {
  const CsvTable table = CsvTable::Parse(
      "station,plaats,dagwaarde\r\n"
      "1,\"Bergen, Limburg\",7\n"
      "2,\"Zeg \"\"hoi\"\"\",\n"
      "3,Den Haag,?",
      "test.csv");
  ASSERT_EQ(table.Rows(), 3U);
  EXPECT_EQ(table.At(0, "plaats"), "Bergen, Limburg");
  EXPECT_EQ(table.At(0, "dagwaarde"), "7");
  EXPECT_EQ(table.At(1, "plaats"), "Zeg \"hoi\"");
  EXPECT_EQ(table.At(1, "dagwaarde"), "");
  EXPECT_EQ(table.At(2, "dagwaarde"), "?");
  EXPECT_TRUE(table.Has("station"));
  EXPECT_FALSE(table.Has("kans_7_of_hoger"));
  EXPECT_EQ(table.At(0, "kans_7_of_hoger"), "");
  EXPECT_EQ(table.At(3, "plaats"), "");
}

TEST(CsvTable, refuses_a_row_that_does_not_fit_its_header) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"a,b\n1,2\n1,2,3\n", "x.csv: regel 3 heeft 3 velden in plaats van 2"},
      {"a,b\n1\n", "x.csv: regel 2 heeft 1 veld in plaats van 2"},
      {"a,b\n\"1,2\n", "x.csv: regel 2 heeft 1 veld in plaats van 2"},
      {"", "x.csv: leeg"},
  };
  for (const auto& [text, message] : cases) {
    try {
      (void)CsvTable::Parse(text, "x.csv");
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

// The coming weekend among the days shown: from Monday to Saturday the
// Saturday and the Sunday after it; on a Sunday that Sunday alone, not the
// next Saturday.
TEST(WeekendOf, is_the_first_saturday_and_its_sunday_or_this_sunday) {
  const struct {
    std::vector<std::string> dates;
    std::vector<std::string> weekend;
  } cases[] = {
      {{"2026-06-10", "2026-06-11", "2026-06-12", "2026-06-13", "2026-06-14", "2026-06-15", "2026-06-16"},
       {"2026-06-13", "2026-06-14"}},
      {{"2026-06-13", "2026-06-14", "2026-06-15"}, {"2026-06-13", "2026-06-14"}},
      {{"2026-06-14", "2026-06-15", "2026-06-16", "2026-06-17", "2026-06-18", "2026-06-19", "2026-06-20"},
       {"2026-06-14"}},
      {{"2026-06-08", "2026-06-09", "2026-06-10", "2026-06-11", "2026-06-12", "2026-06-13"}, {"2026-06-13"}},
      {{"2026-06-08", "2026-06-09"}, {}},
      {{}, {}},
  };
  for (const auto& [dates, weekend] : cases) {
    EXPECT_EQ(WeekendOf(dates), weekend) << (dates.empty() ? "" : dates.front());
  }
}

// Whether the odds said "7 of hoger" rightly: 50 % or more on a day of 7
// or higher, less on a lower day; a day not observed, or of a lead the
// check did not figure, is not counted.
TEST(RecordOf, counts_the_days_the_odds_said_rightly) {
  const CsvTable summary = CsvTable::Parse(
      "station,versie,vooruit,bron,dagen,rps,brier_7,beter_dan_klimaat\n"
      "260,nmb,1,kansen,6,0.030,0.180,49\n"
      "260,nmb,1,klimaat,6,0.059,0.235,0\n"
      "260,wol,1,kansen,6,0.050,0.178,12\n",
      "toets.csv");
  const CsvTable perDay = CsvTable::Parse(
      "station,versie,datum,vooruit,kans_7_of_hoger,waargenomen\n"
      "260,nmb,2026-06-02,1,50.0,7\n"    // right: likely, and it was
      "260,nmb,2026-06-03,1,49.9,7\n"    // wrong: unlikely, but it was
      "260,nmb,2026-06-04,1,50.0,6\n"    // wrong: likely, but it was not
      "260,nmb,2026-06-05,1,0.0,3\n"     // right: unlikely, and it was not
      "260,nmb,2026-06-06,1,100.0,\n"    // not observed
      "260,nmb,2026-06-07,2,100.0,9\n"   // a lead without figures
      "260,wol,2026-06-02,1,100.0,3\n",  // another variant
      "toets-dagen.csv");
  const auto leads = RecordOf(summary, perDay, "nmb");
  ASSERT_EQ(leads.size(), 1U);
  const LeadRecord& tomorrow = leads.at(1);
  EXPECT_EQ(tomorrow.days, 6);
  EXPECT_EQ(tomorrow.counted, 4);
  EXPECT_EQ(tomorrow.hits, 2);
  EXPECT_EQ(tomorrow.skill, 49);
  EXPECT_EQ(RecordOf(summary, perDay, "wol").at(1).hits, 0);
}

// The page's words from its parts' CSV: a name from outside shown as
// text, and "te weinig" exactly below 30 days checked.
TEST(RenderPage, escapes_what_comes_from_outside_and_warns_of_too_few_days) {
  const char* const kDays =
      "station,datum,versie,nbw,wind,neerslag,mist,dagwaarde,ontbreekt,aftrek_nbw,aftrek_wind,aftrek_neerslag,"
      "aftrek_mist\n1,2026-06-13,nmb,8,4,0,0,5,,3,2,0,0\n";
  for (const int days : {29, 30}) {
    PageView view;
    view.made = std::chrono::sys_days{std::chrono::year{2026} / 6 / 10} + std::chrono::hours{6};
    PlaceView place;
    place.name = "<b onclick=\"x()\">Zand & zee</b>";
    place.forecast = CsvTable::Parse(kDays, "verwachting.csv");
    place.observed = CsvTable::Parse(kDays, "waargenomen.csv");
    place.odds = CsvTable::Parse("station,datum,versie,leden,kans_7_of_hoger,normaal_7_of_hoger\n"
                                 "1,2026-06-13,nmb,18,61.1,\n",
                                 "kansen.csv");
    place.record = CsvTable::Parse("station,versie,vooruit,bron,dagen,beter_dan_klimaat\n1,nmb,1,kansen," +
                                       std::to_string(days) + ",49\n",
                                   "toets.csv");
    place.recordDays = CsvTable::Parse("station,versie,vooruit,kans_7_of_hoger,waargenomen\n", "dagen.csv");
    view.places.push_back(place);
    view.country = CsvTable::Parse("station,datum,versie,dagwaarde\n1001,2026-06-10,nmb,6\n", "land.csv");
    view.weekend = view.country;
    const std::string html = RenderPage(view);
    EXPECT_EQ(html.find("<b "), std::string::npos);
    EXPECT_NE(html.find("&lt;b onclick=&quot;x()&quot;&gt;Zand &amp; zee&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(html.find("za 13 jun"), std::string::npos);
    EXPECT_NE(html.find("61 %"), std::string::npos);
    EXPECT_NE(html.find("Gemiddeld 5,0 over 1 dag met een dagwaarde; de beste 5 (za 13 jun)."), std::string::npos);
    EXPECT_EQ(html.find("te weinig om op te vertrouwen") != std::string::npos, days < 30) << days;
    EXPECT_EQ(html.find(std::to_string(days) + " (te weinig)") != std::string::npos, days < 30) << days;
  }
}

class PageFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/dagwaarde-paginamap-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    root_ = folder;
    // The log of the odds lives elsewhere.
    ::setenv("XDG_DATA_HOME", (root_ / "gegevens").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }

  static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path root_;
};

// The new page takes the old one's place whole: the old one's pictures go
// with it, and nothing is left beside it.
TEST_F(PageFolderTest, the_new_page_replaces_the_old_whole) {
  const fs::path page = root_ / "pagina";
  fs::create_directory(page);
  Write(page / kMarkName, "");
  Write(page / "index.html", "oud");
  Write(page / "oud.png", "oud");
  {
    PageFolder folder(page.string());
    Write(fs::path(folder.Aside()) / kMarkName, "");
    Write(fs::path(folder.Aside()) / "index.html", "nieuw");
    EXPECT_EQ(Read(page / "index.html"), "oud");  // not before it is put in place
    folder.Commit();
  }
  EXPECT_EQ(Read(page / "index.html"), "nieuw");
  EXPECT_FALSE(fs::exists(page / "oud.png"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

// A folder given with a slash at its end is that folder.
TEST_F(PageFolderTest, a_slash_at_the_end_names_the_same_folder) {
  {
    PageFolder folder((root_ / "pagina").string() + "//");
    Write(fs::path(folder.Aside()) / "index.html", "nieuw");
    folder.Commit();
  }
  EXPECT_EQ(Read(root_ / "pagina" / "index.html"), "nieuw");
}

// A run that fails leaves the old page and takes its new one away.
TEST_F(PageFolderTest, a_page_not_put_in_place_leaves_nothing) {
  const fs::path page = root_ / "pagina";
  {
    PageFolder folder(page.string());
    Write(fs::path(folder.Aside()) / "index.html", "half");
  }
  EXPECT_FALSE(fs::exists(page));
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 0);
}

// What a killed run left is removed; what a living run is writing is not.
TEST_F(PageFolderTest, leftovers_of_dead_runs_go_and_those_of_living_runs_stay) {
  const fs::path page = root_ / "pagina";
  const fs::path dead = root_ / ".pagina.pagina-dood00";
  const fs::path living = root_ / ".pagina.pagina-leeft0";
  for (const fs::path& aside : {dead, living}) {
    fs::create_directory(aside);
    Write(aside / "index.html", "half");
  }
  const int lock = ::open(living.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  {
    const PageFolder folder(page.string());
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(living / "index.html"));
  }
  ::close(lock);
}

// Only a page of this program, or an empty folder, is ever replaced.
TEST_F(PageFolderTest, refuses_what_is_no_page) {
  const fs::path foreign = root_ / "brieven";
  fs::create_directory(foreign);
  Write(foreign / "brief.txt", "bewaren");
  const fs::path plain = root_ / "bestand";
  Write(plain, "tekst");
  const fs::path log = root_ / "gegevens" / "dagwaarde" / "kansen";
  fs::create_directories(log);
  const struct {
    fs::path path;
    const char* reason;
  } cases[] = {
      {foreign, "die map is niet leeg en geen pagina van dagwaarde-reeks; kies een lege of nieuwe map"},
      {plain, "geen map (de pagina is een map met index.html en haar plaatjes)"},
      {log, "het logboek van de kansen staat erin; kies een andere map"},
      {root_ / "gegevens", "het logboek van de kansen staat erin; kies een andere map"},
      {root_ / "weg" / "pagina", "de map erboven is er niet"},
      {"/", "het logboek van de kansen staat erin; kies een andere map"},
  };
  for (const auto& [path, reason] : cases) {
    try {
      const PageFolder folder(path.string());
      ADD_FAILURE() << path;
    } catch (const care::OutputError& error) {
      EXPECT_EQ(std::string(error.what()), "'" + path.string() + "': " + reason);
    }
  }
  EXPECT_EQ(Read(foreign / "brief.txt"), "bewaren");
  const PageFolder empty((root_ / "leeg").string());  // a new folder is fine
  // A folder whose path only starts like the log's holds no log.
  fs::create_directory(root_ / "gegevens" / "dag");
  const PageFolder beside((root_ / "gegevens" / "dag").string());
}

}  // namespace
}  // namespace page
