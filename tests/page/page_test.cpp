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
}

}  // namespace
}  // namespace page
