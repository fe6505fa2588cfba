#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace care {
namespace {

class OutputFileTest : public testing::Test {
 protected:
  OutputFileTest() {
    char pattern[] = "/tmp/dagwaarde-output-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  ~OutputFileTest() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& text, mode_t mode = 0644) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
    return path;
  }
  static std::string Contents(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  }
  [[nodiscard]] std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static void Commit(const std::string& path, const std::string& text) {
    OutputFile file(path);
    std::fputs(text.c_str(), file.Stream());
    file.Commit();
  }

  std::string folder_;
};

TEST_F(OutputFileTest, replaces_a_regular_file_only_on_commit_keeping_its_mode) {
  // Modes the private temporary file would not have by itself.
  for (const mode_t mode : {mode_t{0640}, mode_t{0664}}) {
    const std::string path = Write("dagen.csv", "earlier\n", mode);
    {
      OutputFile file(path);
      std::fputs("new\n", file.Stream());
      std::fflush(file.Stream());
      EXPECT_EQ(Contents(path), "earlier\n");
      file.Commit();
    }
    EXPECT_EQ(Contents(path), "new\n");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
    EXPECT_EQ(Names(), std::vector<std::string>{"dagen.csv"});
  }
}

TEST_F(OutputFileTest, an_abandoned_file_leaves_the_earlier_one_and_no_litter) {
  const std::string path = Write("dagen.csv", "earlier\n");
  {
    OutputFile file(path);
    std::fputs("half", file.Stream());
  }
  EXPECT_EQ(Contents(path), "earlier\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"dagen.csv"});
}

// A run killed outright (SIGKILL) leaves its temporary file; the next run
// of the same output removes it once it is a minute old, but never one a
// living run holds, a fresh one, nor another output's.
TEST_F(OutputFileTest, temporary_files_of_killed_runs_are_removed_by_the_next) {
  const std::string path = Write("uit.csv", "eerder\n");
  const auto old = [&](const std::string& name, time_t seconds = 120) {
    const std::string left = Write(name, "resten");
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - seconds, 0}};
    ::utimensat(AT_FDCWD, left.c_str(), times, 0);
  };
  old(".uit.csv.Ab12Cd");      // a killed run's
  old(".uit.csv.Ef56Gh", 60);  // exactly a minute old
  old(".uit.csv.Ij78Kl", 58);  // not yet
  Write(".uit.csv.Xy34Zw", "");  // a run that just began
  old(".ander.csv.Qr56St");     // another output's
  old(".uit.csv.lang.txt");      // no temporary file's name
  OutputFile living(folder_ + "/uit.csv");
  ::utimensat(AT_FDCWD, living.TemporaryPath().c_str(),
              std::array<timespec, 2>{{{0, UTIME_OMIT}, {::time(nullptr) - 120, 0}}}.data(), 0);
  Commit(path, "nieuw\n");
  EXPECT_EQ(Contents(path), "nieuw\n");
  std::vector<std::string> expected{".ander.csv.Qr56St", ".uit.csv.Ij78Kl", ".uit.csv.Xy34Zw", ".uit.csv.lang.txt",
                                    std::filesystem::path(living.TemporaryPath()).filename().string(),
                                    "uit.csv"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(), expected);
}

TEST_F(OutputFileTest, a_symlink_is_followed_and_its_target_replaced) {
  std::filesystem::create_directory(folder_ + "/arch");
  const std::string target = Write("arch/2024.csv", "earlier\n", 0640);
  std::filesystem::create_symlink("arch/2024.csv", folder_ + "/latest.csv");
  Commit(folder_ + "/latest.csv", "new\n");
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ + "/latest.csv"));
  EXPECT_EQ(Contents(target), "new\n");
  EXPECT_EQ(std::filesystem::status(target).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  // A link to a file not there yet makes that file.
  std::filesystem::create_symlink("arch/2025.csv", folder_ + "/next.csv");
  Commit(folder_ + "/next.csv", "fresh\n");
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ + "/next.csv"));
  EXPECT_EQ(Contents(folder_ + "/arch/2025.csv"), "fresh\n");
}

TEST_F(OutputFileTest, a_fifo_is_written_through_on_commit_and_never_replaced) {
  const std::string fifo = folder_ + "/pijp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = Contents(fifo); });
  {
    OutputFile file(fifo);
    EXPECT_TRUE(file.WrittenThrough());
    std::fputs("rows\n", file.Stream());
    file.Commit();
  }
  reader.join();
  EXPECT_EQ(received, "rows\n");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(Names(), std::vector<std::string>{"pijp"});
}

TEST_F(OutputFileTest, a_character_device_is_written_through_and_stays_a_device) {
  const std::string null = folder_ + "/mijnnull";
  if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "mknod needs root";
  }
  Commit(null, "rows\n");
  EXPECT_TRUE(std::filesystem::is_character_file(null));
  Commit("/dev/null", "rows\n");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(OutputFileTest, a_descriptor_of_a_pipe_gets_the_bytes) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  Commit("/dev/fd/" + std::to_string(pipe[1]), "rows\n");
  ::close(pipe[1]);
  char bytes[16] = {};
  EXPECT_EQ(::read(pipe[0], bytes, sizeof bytes), 5);
  EXPECT_EQ(std::string(bytes), "rows\n");
  ::close(pipe[0]);
}

TEST_F(OutputFileTest, any_byte_string_is_a_name) {
  const std::string path = folder_ + "/dagen-\xff\xfe.csv";  // not UTF-8
  Commit(path, "rows\n");
  EXPECT_EQ(Contents(path), "rows\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"dagen-\xff\xfe.csv"});
}

TEST_F(OutputFileTest, paths_that_cannot_be_written_are_errors_naming_them) {
  const std::string file = Write("bestand", "");
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {folder_ + "/absent/dagen.csv", ": kan niet schrijven: bestand of map bestaat niet"},
      {folder_, ": kan niet schrijven: is een map"},
      {file + "/dagen.csv", ": kan niet schrijven: een deel van het pad is geen map"},
      {"", "een lege bestandsnaam kan niet worden geschreven"},
  };
  for (const auto& each : cases) {
    try {
      OutputFile output(each.path);
      ADD_FAILURE() << each.path << " was accepted";
    } catch (const OutputError& error) {
      EXPECT_EQ(std::string(error.what()), each.path + each.message) << each.path;
    }
  }
}

TEST_F(OutputFileTest, identities_tell_the_same_file_by_any_path) {
  const std::string path = Write("in.zip", "zip");
  std::filesystem::create_symlink("in.zip", folder_ + "/link.zip");
  const OutputFile byLink(folder_ + "/link.zip");
  EXPECT_EQ(byLink.Identity(), ExistingFileIdentity(path));
  const OutputFile absent(folder_ + "/new.csv");
  const OutputFile absentAgain(folder_ + "/./new.csv");
  EXPECT_EQ(absent.Identity(), absentAgain.Identity());
  EXPECT_NE(absent.Identity(), byLink.Identity());
  EXPECT_FALSE(ExistingFileIdentity(folder_ + "/new.csv"));
}

}  // namespace
}  // namespace care
