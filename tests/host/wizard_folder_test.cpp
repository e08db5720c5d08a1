// The folder browser's text work: where the dialog opens, the repair of the
// confirmed name into a folder path, and the centring of the dialog.
#include <gtest/gtest.h>

#include "tests/host/support/program_state.h"
#include "wizard/folderpath.h"

namespace {

class FolderPathTest : public ProgramTest {};

TEST_F(FolderPathTest, TheConfirmedNameBecomesAnAbsoluteFolderPath) {
  struct {
    const char* chosen;
    const char* repaired;
  } cases[] = {
      {"C:\\Program Files\\Tovan", "C:\\Program Files\\Tovan"},
      {"D:\\", "D:\\Tovan"},                            // a drive root gets the product folder
      {"Apps", "c:\\Apps"},                             // no drive, no backslash
      {"\\Apps", "c:\\Apps"},                           // no drive
      {"D:Apps", "D:\\Apps"},                           // no backslash after the drive
      {"x:", "x:\\Tovan"},
      {"", "c:\\Tovan"},
      {"  D:\\Games  \t", "D:\\Games"},                 // blanks trimmed
      {"C:\\a:b\\c:d", "C:\\ab\\cd"},                   // colons after the first backslash go
      {"Apps:x", "c:\\Appsx"},                          // ... also one that the repair put behind it
      {"C:\\Pro?gr*am \"Files\"|<>/", "C:\\Program Files"},
      {"C:\\Games\\", "C:\\Games\\Tovan"},
      {"C:\\Hr\xe1\xe8ky", "C:\\Hr\xe1\xe8ky"},           // code page 1250 letters stay
  };
  for (const auto& c : cases)
    EXPECT_STREQ(RepairFolderPath(Text::FromCString(c.chosen)).Data(), c.repaired) << '"' << c.chosen << '"';
}

TEST_F(FolderPathTest, TheDialogOpensInTheDestinationsFolderWithItsLastName) {
  struct {
    const char* destination;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\Program Files\\Tovan", "C:\\Program Files", "Tovan"},
      {"C:\\Tovan", "C:", "Tovan"},
      {"D:\\", "D:", ""},
      {"Tovan", "", "Tovan"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    Text folder, name;
    SplitDestination(Text::FromCString(c.destination), &folder, &name);
    EXPECT_STREQ(folder.Data(), c.folder) << c.destination;
    EXPECT_STREQ(name.Data(), c.name) << c.destination;
  }
}

TEST(CentreTest, TheWindowsCentreLiesOnTheReferencesCentre) {
  struct {
    RECT reference, window;
    LONG left, top;
  } cases[] = {
      {{208, 207, 816, 591}, {0, 0, 500, 300}, 262, 249},
      {{208, 207, 816, 591}, {10, 10, 511, 311}, 262, 249},   // odd sizes: halves truncated
      {{-101, -51, 0, 0}, {0, 0, 31, 21}, -65, -35},          // toward zero on the negative side
      {{0, 0, 1024, 738}, {100, 100, 1200, 900}, -38, -31},   // larger than the reference
  };
  for (const auto& c : cases) {
    POINT corner = CentredPosition(c.reference, c.window);
    EXPECT_EQ(corner.x, c.left);
    EXPECT_EQ(corner.y, c.top);
  }
}

}  // namespace
