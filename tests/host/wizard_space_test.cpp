// The selection page's figures: whole megabytes per group, the required space and
// the Start rule, the free space of the destination drive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/appstate.h"
#include "hostwin/host_files.h"
#include "package/package.h"
#include "tests/host/support/program_state.h"
#include "wizard/diskspace.h"

namespace {

class SpaceTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    packageHeader = PackageHeader{};
    requiredMB = freeMB = 0;
  }
  void TearDown() override { diskFreeSpaceEx = nullptr; }

  // Group g: sizeKB, selected, installed.
  void Group(int g, uint32_t sizeKB, bool selected, bool installed) {
    packageHeader.groups[g].sizeKB = sizeKB;
    currentGroups[g].selected = selected ? 1 : 0;
    currentGroups[g].installed = installed ? 1 : 0;
  }
};

TEST(GroupSizeTest, WholeMegabytesRoundedUp) {
  struct {
    uint32_t kb;
    int32_t mb;
  } cases[] = {{0, 0}, {1, 1}, {1023, 1}, {1024, 1}, {1025, 2}, {2048, 2}, {0xFFFFFFFFu, 4194304}};
  for (const auto& c : cases) EXPECT_EQ(GroupMB(c.kb), c.mb) << c.kb << " KB";
}

TEST(GroupSizeTest, ImagesOfTheFourStates) {
  GroupEntry group{};
  const int32_t expected[2][2] = {{0, 2}, {1, 3}};  // [selected][installed]
  for (int selected : {0, 1})
    for (int installed : {0, 1}) {
      group.selected = static_cast<uint8_t>(selected);
      group.installed = static_cast<uint8_t>(installed);
      EXPECT_EQ(PartImage(group), expected[selected][installed]) << selected << installed;
    }
}

TEST_F(SpaceTest, RequiredSpaceAndTheStartRule) {
  struct Case {
    const char* name;
    bool selected[9], installed[9];
    int32_t required;
    const char* text;
    bool start;
  };
  // Sizes: 1025 KB (2 MB), 1024 KB (1 MB), 1 KB (1 MB), 0, then 10 MB each.
  const uint32_t sizes[9] = {1025, 1024, 1, 0, 10240, 10240, 10240, 10240, 10240};
  const Case cases[] = {
      {"fresh, all selected", {1, 1, 1, 1, 1, 1, 1, 1, 1}, {}, 54, "54 MB", true},
      {"fresh, nothing selected", {}, {}, 0, "0 MB", false},
      {"installed, unchanged", {1, 0, 1, 0, 0, 0, 0, 0, 1}, {1, 0, 1, 0, 0, 0, 0, 0, 1}, 0, "0 MB", false},
      {"installed, one removed: negative shows 0",
       {1, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 1, 0, 0, 0, 0, 0, 1}, -1, "0 MB", true},
      {"installed, one added", {1, 1, 1, 0, 0, 0, 0, 0, 1}, {1, 0, 1, 0, 0, 0, 0, 0, 1}, 1, "1 MB", true},
      {"one swapped for a larger one", {0, 0, 0, 0, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0}, 8, "8 MB", true},
      {"a group of 0 KB still counts as a change", {0, 0, 0, 1, 0, 0, 0, 0, 0}, {}, 0, "0 MB", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int g = 0; g < 9; g++) Group(g, sizes[g], c.selected[g], c.installed[g]);
    EXPECT_EQ(ComputeRequiredMB(), c.required);
    EXPECT_EQ(requiredMB, c.required);
    EXPECT_STREQ(RequiredSpaceText(requiredMB).Data(), c.text);
    EXPECT_EQ(SelectionChanged(), c.start);
  }
}

TEST(FreeSpaceTest, MegabytesFromFreeBytes) {
  struct {
    uint64_t bytes;
    int32_t mb;
  } cases[] = {
      {0, 0},
      {1048575, 0},
      {1048576, 1},
      {(uint64_t(1) << 32) - 1, 4095},  // all that a 32-bit count can hold
      {(uint64_t(1) << 47) - 1, (1 << 27) - 1},
      {uint64_t(1) << 47, 1 << 27},  // 128 TiB: stays positive
      {(uint64_t(1) << 51) - 1, 0x7FFFFFFF},
      {~uint64_t(0), 0x7FFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(FreeMBFromBytes(c.bytes), c.mb) << c.bytes;
  EXPECT_STREQ(MBText(76383).Data(), "76383 MB");
  EXPECT_STREQ(MBText(0).Data(), "0 MB");
}

TEST_F(SpaceTest, TheDestinationIsTrimmedAndTakenAsAFullPathWhenItFits) {
  destFolder = Text::FromCString(" \tD:\\Games\\Tovan  ");
  EXPECT_TRUE(ExpandDestination());
  EXPECT_STREQ(destFolder.Data(), "D:\\Games\\Tovan");

  // 1023 characters fit the 1024-byte buffer with their zero; 1024 do not.
  std::string longest = "C:\\" + std::string(1020, 'a');
  destFolder = Text::FromCString(longest.c_str());
  EXPECT_TRUE(ExpandDestination());
  EXPECT_EQ(destFolder.Length(), 1023);
  destFolder = Text::FromCString((" " + longest + "b").c_str());
  EXPECT_FALSE(ExpandDestination()) << "left as typed";
  EXPECT_EQ(std::string(destFolder.Data()), longest + "b");
}

// GetDiskFreeSpaceExA as the system would answer for one drive.
std::string askedRoot;
BOOL WINAPI FakeFreeSpace(LPCSTR root, PULARGE_INTEGER toCaller, PULARGE_INTEGER total, PULARGE_INTEGER totalFree) {
  askedRoot = root;
  toCaller->QuadPart = 3 * 1048576ull;  // a quota: what this user may still use
  total->QuadPart = 900 * 1048576ull;
  totalFree->QuadPart = 5 * 1048576ull + 1048575;
  return TRUE;
}
BOOL WINAPI FailingFreeSpace(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER) { return FALSE; }

TEST_F(SpaceTest, FreeSpaceIsTheDrivesTotalFreeBytes) {
  diskFreeSpaceEx = FakeFreeSpace;
  destFolder = Text::FromCString("D:\\Games\\Tovan");
  EXPECT_EQ(ReadFreeMB(), 5);
  EXPECT_EQ(freeMB, 5);
  EXPECT_EQ(askedRoot, "D:\\");
}

TEST_F(SpaceTest, AnUnreadableDriveShowsNoFreeSpace) {
  HostSetDriveRoot('Q', "/nonexistent/wizard-space-test");
  destFolder = Text::FromCString("Q:\\Tovan");
  freeMB = 77;
  for (DiskFreeSpaceExProc query : {DiskFreeSpaceExProc(nullptr), DiskFreeSpaceExProc(FailingFreeSpace)}) {
    diskFreeSpaceEx = query;
    EXPECT_EQ(ReadFreeMB(), 0);
    EXPECT_EQ(freeMB, 0);
  }
}

}  // namespace
