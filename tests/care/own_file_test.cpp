#include "own_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace care {
namespace {

class OwnFileTest : public testing::Test {
 protected:
  OwnFileTest() {
    char pattern[] = "/tmp/dagwaarde-own-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  ~OwnFileTest() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

  std::string folder_;
};

// Only a regular file of at most the bound is read; what stands at the
// path otherwise is refused and named, whatever it points to.
TEST_F(OwnFileTest, reads_only_a_regular_file_within_the_bound) {
  const std::string valid = Write("geldig.txt", std::string(10, 'x'));
  ::symlink(valid.c_str(), (folder_ + "/koppeling").c_str());
  ::mkfifo((folder_ + "/fifo").c_str(), 0600);
  std::filesystem::create_directory(folder_ + "/map");
  const struct {
    std::string name;
    std::size_t bound;
    OwnFileRead::Outcome outcome;
    std::string why;
  } cases[] = {
      {"geldig.txt", 10, OwnFileRead::Outcome::kRead, ""},
      {"geldig.txt", 11, OwnFileRead::Outcome::kRead, ""},
      {"geldig.txt", 9, OwnFileRead::Outcome::kRefused, "groter dan 9 bytes"},
      {"koppeling", 100, OwnFileRead::Outcome::kRefused, "een koppeling, geen gewoon bestand"},
      {"fifo", 100, OwnFileRead::Outcome::kRefused, "geen gewoon bestand"},
      {"map", 100, OwnFileRead::Outcome::kRefused, "geen gewoon bestand"},
      {"er-niet", 100, OwnFileRead::Outcome::kAbsent, ""},
  };
  for (const auto& c : cases) {
    const OwnFileRead read = ReadOwnFile(folder_ + "/" + c.name, c.bound);
    EXPECT_EQ(read.outcome, c.outcome) << c.name << " " << c.bound;
    EXPECT_EQ(read.why, c.why) << c.name << " " << c.bound;
    if (c.outcome == OwnFileRead::Outcome::kRead) {
      EXPECT_EQ(read.bytes, std::string(10, 'x'));
    }
  }
}

// A folder where the file belongs, empty or not, is replaced.
TEST_F(OwnFileTest, replaces_a_folder_where_the_file_belongs) {
  const std::string entry = folder_ + "/entry.json";
  std::filesystem::create_directories(entry + "/binnen");
  ReplaceOwnFile(entry, "{}");
  const OwnFileRead read = ReadOwnFile(entry, 100);
  EXPECT_EQ(read.outcome, OwnFileRead::Outcome::kRead);
  EXPECT_EQ(read.bytes, "{}");
}

// The program's own folders are made private, an existing one included;
// the user's folders above them are left alone.
TEST_F(OwnFileTest, keeps_its_own_folders_private) {
  const std::string above = folder_ + "/cache";
  std::filesystem::create_directories(above + "/dagwaarde");
  ::chmod(above.c_str(), 0755);
  ::chmod((above + "/dagwaarde").c_str(), 0777);
  MakeOwnFolders(folder_, above + "/dagwaarde/runs");
  const auto mode = [](const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 0777;
  };
  EXPECT_EQ(mode(above), 0755U);
  EXPECT_EQ(mode(above + "/dagwaarde"), 0700U);
  EXPECT_EQ(mode(above + "/dagwaarde/runs"), 0700U);
  EXPECT_EQ(OwnFolderProblem(above + "/dagwaarde"), "");
  EXPECT_EQ(OwnFolderProblem(Write("bestand", "x")), folder_ + "/bestand is geen map");
}

}  // namespace
}  // namespace care
