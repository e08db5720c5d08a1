// How often the runs touch the window when little time passes between files:
// the file-name line at most every 33 ms with the latest name, and the right
// name whenever a box shows; the bar sent only new positions, 128 with the last
// byte; the pumps within a file spaced, the one after each file kept, so that a
// Cancel is still answered right after the file it was pressed in. The clock is
// the test's: GetTickCount moves only where a test moves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "core/appstate.h"
#include "core/switches.h"
#include "engine/install.h"
#include "engine/uninstall.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "tests/host/support/engine_fixture.h"

namespace {

class PacingTest : public EngineTest {
 public:
  // count files of group 1, FILE0.DAT ..., of size bytes each.
  void MakeFiles(int count, size_t size) {
    files.clear();
    for (int i = 0; i < count; i++) files.push_back({1, "F\\FILE" + std::to_string(i) + ".DAT", SampleBytes(size, i)});
    BuildSetup();
    Select({1});
  }

  std::string FilePath(int i) const { return PathOf(files[i].name); }

  // Every pump (PeekMessageA) moves the clock on by msPerPump and is counted.
  void ClockMovesWithPumps(DWORD msPerPump, DWORD start = 5000) {
    HostSetTicks(start, 0);
    HostSetPumpHook([this, msPerPump] {
      pumps++;
      HostAdvanceTicks(msPerPump);
    });
  }

  // The line as the run last set it; a box with no name before it fails cleanly.
  static std::string LastFileName() {
    const std::vector<std::string>& names = Recorded().fileNames;
    return names.empty() ? "(no name shown)" : names.back();
  }

  int pumps = 0;
};

TEST_F(PacingTest, FileNameLineTakesTheLatestNameAtMostEvery33Ms) {
  struct Case {
    DWORD msPerFile;           // the clock moves by this at the pump after each file
    std::vector<int> shown;    // the files whose names reach the line
    DWORD start;               // GetTickCount when the run starts
  } cases[] = {
      {0, {0}, 5000},                  // no time passes: the first name only
      {10, {0, 4, 8, 12}, 5000},       // 40 ms after the last name: the file then written
      {17, {0, 2, 4, 6, 8, 10, 12}, 5000},
      {33, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 5000},
      // the tick count wraps to 0 after 49.7 days, here at the pump after the fifth file
      {10, {0, 4, 8, 12}, 0xFFFFFFFFu - 45},
  };
  MakeFiles(13, 500);
  for (const Case& c : cases) {
    SCOPED_TRACE("ms per file " + std::to_string(c.msPerFile) + ", from tick " + std::to_string(c.start));
    std::filesystem::remove_all(HostOf(kDest));
    Recorded() = RunRecord();
    ClockMovesWithPumps(c.msPerFile, c.start);
    RunInstall();
    ASSERT_EQ(Recorded().pages, std::vector<int>{5});
    std::vector<std::string> want;
    for (int i : c.shown) want.push_back(FilePath(i));
    want.push_back("");  // cleared after the last group
    EXPECT_EQ(Recorded().fileNames, want);
    for (const PackedFile& f : files) EXPECT_EQ(Read(PathOf(f.name)), f.bytes) << f.name;
  }
}

// A file of 256 KB or more is named at once, whenever the line last changed:
// it is written long enough to be read, and one byte less is not.
TEST_F(PacingTest, LargeFileIsNamedAtOnce) {
  const size_t sizes[] = {500, 500, 256 * 1024, 500, 256 * 1024 - 1, 500, 300000};
  files.clear();
  for (size_t i = 0; i < std::size(sizes); i++)
    files.push_back({1, "F\\FILE" + std::to_string(i) + ".DAT", SampleBytes(sizes[i], static_cast<int>(i))});
  BuildSetup();
  Select({1});
  ClockMovesWithPumps(0);
  RunInstall();
  ASSERT_EQ(Recorded().pages, std::vector<int>{5});
  EXPECT_EQ(Recorded().fileNames, (std::vector<std::string>{FilePath(0), FilePath(2), FilePath(6), ""}));
}

// A Cancel pressed while a file is written (at a pump within it, once 15 ms
// have passed) is seen at the pump after that file: the question comes right
// after it, with the line naming it. So is one pressed at the pump after the
// file, also when the file's name was still waiting for its turn on the line.
TEST_F(PacingTest, BreakQuestionStillComesRightAfterTheFileItWasPressedIn) {
  struct Clock {
    const char* what;
    DWORD msPerReading;  // the clock moves by this at every GetTickCount
    DWORD msPerPump;     // ... and by this at every pump
    bool whileWritten;   // Cancel is pressed before the file has all its bytes
  } clocks[] = {
      // Time passes while the run works, so the pump after the file's create is
      // due. (Time that passes only in the pumps would never make a pump within
      // the file due: the run notes the time after each pump.)
      {"15 ms at every reading of the clock", 15, 0, true},
      {"1 ms per pump, the names waiting", 0, 1, false},
  };
  MakeFiles(13, 500);
  for (const Clock& clock : clocks)
  for (int pressedIn : {0, 5, 11}) {
    SCOPED_TRACE(std::string(clock.what) + ", Cancel during file " + std::to_string(pressedIn));
    std::filesystem::remove_all(HostOf(kDest));
    Recorded() = RunRecord();
    HostMessageBoxes().clear();
    HostSetTicks(5000, clock.msPerReading);
    // The run is inside file pressedIn once the file exists.
    bool pressed = false;
    size_t writtenAtCancel = 0;
    HostSetPumpHook([&] {
      HostAdvanceTicks(clock.msPerPump);
      if (!pressed && Exists(FilePath(pressedIn))) {
        breakRequested = 1;
        pressed = true;
        writtenAtCancel = Read(FilePath(pressedIn)).size();
      }
    });
    std::string lineAtTheBox;
    HostSetMessageBoxHook([&](const HostMessageBox&) { lineAtTheBox = LastFileName(); });
    HostScriptMessageBoxes({IDYES});
    RunInstall();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(writtenAtCancel < 500, clock.whileWritten) << writtenAtCancel << " bytes written at the Cancel";
    EXPECT_EQ(Recorded().pages, std::vector<int>{2});
    ASSERT_EQ(HostMessageBoxes().size(), 1u);
    EXPECT_EQ(HostMessageBoxes()[0].caption, "Installation Break");
    EXPECT_EQ(lineAtTheBox, FilePath(pressedIn));
    for (int i = 0; i < 13; i++) EXPECT_EQ(Exists(FilePath(i)), i <= pressedIn) << i;
  }
}

// Every box of the run names its file on the line too: here the damaged box.
TEST_F(PacingTest, ErrorBoxComesWithTheLineNamingItsFile) {
  MakeFiles(20, 500);
  Bytes stream = PackGroup(1);
  stream[stream.size() * 3 / 4] ^= 0x40;  // in one of the later files
  streams[1] = stream;
  BuildSetup();
  HostSetTicks(5000, 0);
  std::string lineAtTheBox, boxText;
  HostSetMessageBoxHook([&](const HostMessageBox& box) {
    lineAtTheBox = LastFileName();
    boxText = box.text;
  });
  RunInstall();
  EXPECT_EQ(Recorded().pages, std::vector<int>{2});
  ASSERT_EQ(HostMessageBoxes().size(), 1u);
  EXPECT_NE(lineAtTheBox, FilePath(0)) << "a later file than the first, whose name had to wait";
  EXPECT_NE(boxText.find("\n\n" + lineAtTheBox + "\n\n"), std::string::npos) << boxText;
}

// Within a file the pumps wait for 15 ms to pass; after every file (and the
// uninstaller image) the run pumps whatever the clock says.
TEST_F(PacingTest, PumpsWithinAFileAreSpacedThoseAfterEachFileStay) {
  MakeFiles(20, 100000);  // a few pieces each
  ClockMovesWithPumps(0);
  RunInstall();
  ASSERT_EQ(Recorded().pages, std::vector<int>{5});
  EXPECT_EQ(pumps, 1 + 20) << "after the image and after each file";

  std::filesystem::remove_all(HostOf(kDest));
  Recorded() = RunRecord();
  pumps = 0;
  HostSetTicks(5000, 15);  // every pump due
  HostSetPumpHook([this] { pumps++; });
  RunInstall();
  ASSERT_EQ(Recorded().pages, std::vector<int>{5});
  EXPECT_GE(pumps, 1 + 20 * 3) << "after the image; after each create, piece and file";
}

// Unattended, nobody presses Cancel: after a file the run pumps only when 15 ms
// have passed, as within a file. A request to stop is still seen at the next
// due pump, and the run ends after the file in which it came.
TEST_F(PacingTest, UnattendedRunsPumpAfterFilesOnlyWhenDue) {
  ParseCommandLine("Setup.exe /S", &switches);
  MakeFiles(20, 500);
  ClockMovesWithPumps(0);
  RunInstall();
  ASSERT_EQ(Recorded().pages, std::vector<int>{5});
  EXPECT_EQ(pumps, 1) << "after the image only: no time passed";

  std::filesystem::remove_all(HostOf(kDest));
  Recorded() = RunRecord();
  HostSetTicks(5000, 15);  // every pump due
  bool pressed = false;
  HostSetPumpHook([&] {
    if (!pressed && Exists(FilePath(7))) {
      breakRequested = 1;
      pressed = true;
    }
  });
  RunInstall();
  EXPECT_TRUE(pressed);
  EXPECT_EQ(Recorded().pages, std::vector<int>{2});
  EXPECT_TRUE(HostMessageBoxes().empty());
  for (int i = 0; i < 20; i++) EXPECT_EQ(Exists(FilePath(i)), i <= 7) << i;
}

TEST_F(PacingTest, BarIsSentOnlyNewPositionsAndReaches128WithTheLastByte) {
  MakeFiles(300, 37);  // far more pieces than positions
  std::vector<int> atLastByte;
  HostSetPumpHook([&] {
    if (Exists(FilePath(299)) && Read(FilePath(299)).size() == 37 && atLastByte.empty())
      atLastByte = Recorded().positions;
  });
  RunInstall();
  ASSERT_EQ(Recorded().pages, std::vector<int>{5});
  const std::vector<int>& p = Recorded().positions;
  ASSERT_FALSE(p.empty());
  EXPECT_TRUE(std::adjacent_find(p.begin(), p.end(), [](int a, int b) { return a >= b; }) == p.end())
      << "every position sent is new, and the bar only moves forward";
  EXPECT_EQ(p.back(), 128);
  ASSERT_FALSE(atLastByte.empty());
  EXPECT_EQ(atLastByte.back(), 128) << "128 as the last byte is written, not later";
}

TEST_F(PacingTest, UninstallPumpsByTimeNotByFile) {
  MakeFiles(300, 10);
  PlaceInstalled(kDest, {1});
  freshInstall = 0;
  ClockMovesWithPumps(0);
  RunUninstall();
  ASSERT_EQ(Recorded().pages, std::vector<int>{6});
  EXPECT_EQ(pumps, 1) << "no time passed after the first";
  EXPECT_TRUE(FilesBelow(kDest).empty());
  std::vector<int> each(129);
  std::iota(each.begin(), each.end(), 0);
  EXPECT_EQ(Recorded().positions, each) << "300 entries: every position once, 128 after the last";

  Recorded() = RunRecord();
  PlaceInstalled(kDest, {1});
  freshInstall = 0;
  pumps = 0;
  HostSetTicks(5000, 1000);
  HostSetPumpHook([this] { pumps++; });
  RunUninstall();
  EXPECT_EQ(pumps, 300) << "a pump after each entry once 15 ms pass between them";
}

}  // namespace
