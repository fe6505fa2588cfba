#include "clock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace care {
namespace {

using namespace std::chrono;

// DAGWAARDE_NU sets the present to the minute; anything but its one form
// is refused, never taken for another time.
TEST(Clock, takes_the_present_from_dagwaarde_nu) {
  ::setenv("DAGWAARDE_NU", "2026-06-10T06:30Z", 1);
  EXPECT_EQ(Now(), sys_days{2026y / June / 10} + hours{6} + minutes{30});
  for (const char* wrong :
       {"2026-06-10T06:30", "2026-06-10 06:30Z", "2026-02-30T06:30Z", "2026-06-10T24:00Z",
        "2026-06-10T06:60Z", "2026-6-10T06:30Z", "2026-06-10T06:30Zx", "2026-06-10T06:30A",
        "2026-06-10X06:30Z", ""}) {
    ::setenv("DAGWAARDE_NU", wrong, 1);
    EXPECT_THROW((void)Now(), ClockProblem) << wrong;
  }
  ::unsetenv("DAGWAARDE_NU");
  EXPECT_LT(abs(Now() - system_clock::now()), minutes{1});
}

TEST(Clock, stamps_a_file_with_its_time) {
  char path[] = "/tmp/dagwaarde-klok-XXXXXX";
  const int file = ::mkstemp(path);
  ASSERT_GE(file, 0);
  ::close(file);
  const system_clock::time_point when = sys_days{2026y / June / 10} + hours{6};
  ASSERT_TRUE(StampFile(path, when));
  struct stat status {};
  ASSERT_EQ(::stat(path, &status), 0);
  EXPECT_EQ(system_clock::from_time_t(status.st_mtime), when);
  ::unlink(path);
}

}  // namespace
}  // namespace care
