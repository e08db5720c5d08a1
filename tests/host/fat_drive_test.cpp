// Installing onto a FAT drive, which keeps last-write times in 2-second steps,
// and uninstalling from it: with the build time that pkgtool gives, every file
// still matches it and nothing is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/appstate.h"
#include "engine/install.h"
#include "engine/uninstall.h"
#include "hostwin/host_files.h"
#include "tests/host/support/engine_fixture.h"
#include "tools/pkgtool/filetime.h"

namespace {

const uint64_t kSecond = 10000000;

class FatDriveTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    HostSetFatDrive('D', true);
    files = {
        {0, "TOVAN.EXE", SampleBytes(3000, 1)},
        {0, "EMPTY.DAT", {}},
        {1, "EXAMPLES\\DEMO\\A.KLI", SampleBytes(700, 2)},
        {3, "PICTURES\\SKY.BMP", SampleBytes(1000, 3)},
    };
  }
};

TEST_F(FatDriveTest, InstallsAndUninstallsWithNothingLeft) {
  const uint64_t oddNow = kBuildTime + 3 * kSecond;  // 12:00:03
  struct Case {
    const char* what;
    uint64_t buildTime;
    uint64_t stamped;  // as the drive keeps it
    bool removed;
  } cases[] = {
      {"pkgtool's build time, taken at an odd second", DefaultBuildTime(oddNow), kBuildTime + 2 * kSecond, true},
      // What pkgtool refuses: the drive rounds every stamp up, so no file matches it.
      {"an odd build time", oddNow, kBuildTime + 4 * kSecond, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(HostOf(kDest));
    fixture.buildTime = c.buildTime;
    BuildSetup();
    Select({0, 1, 3});
    freshInstall = 1;
    Recorded() = RunRecord();
    RunInstall();
    ASSERT_EQ(Recorded().pages, std::vector<int>{5});
    EXPECT_EQ(LocalWriteTime(PathOf("TOVAN.EXE")), c.stamped);

    uninstallMode = 0;  // from the installer's menu: Uninstal.exe goes directly
    RunUninstall();
    if (c.removed) {
      EXPECT_FALSE(Exists(kDest)) << "every file, Uninstal.exe and the folders are gone";
    } else {
      std::vector<std::string> names;
      for (const PackedFile& f : files) names.push_back(f.name);
      std::sort(names.begin(), names.end());
      EXPECT_EQ(FilesBelow(kDest), names) << "every package file stays, and only they";
    }
  }
}

}  // namespace
