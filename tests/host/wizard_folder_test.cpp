// The folder browser's text work: where the dialog opens, the repair of the
// confirmed name into a folder path, and the centring of the dialog.
#include <gtest/gtest.h>

#include "hostwin/host_control.h"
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

  // A name ending in a letter whose second byte is 0x5C (表 in code page 932) is
  // a folder, not a drive root; in code page 1250 the same bytes end in a backslash.
  struct {
    UINT codePage;
    const char* chosen;
    const char* repaired;
  } doubleByte[] = {
      {932, "C:\\Apps\x95\x5C", "C:\\Apps\x95\x5C"},
      {1250, "C:\\Apps\x95\x5C", "C:\\Apps\x95\\Tovan"},
  };
  for (const auto& c : doubleByte) {
    HostSetAnsiCodePage(c.codePage);
    EXPECT_STREQ(RepairFolderPath(Text::FromCString(c.chosen)).Data(), c.repaired) << c.codePage;
  }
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

  // Either separator; a letter whose second byte is 0x5C (ソ in code page 932) is none.
  struct {
    UINT codePage;
    const char* destination;
    const char* folder;
    const char* name;
  } separators[] = {
      {1250, "D:/Apps/Tovan", "D:/Apps", "Tovan"},
      {932, "C:\\Apps\x83\x5CTovan", "C:", "Apps\x83\x5CTovan"},
      {1250, "C:\\Apps\x83\x5CTovan", "C:\\Apps\x83", "Tovan"},
  };
  for (const auto& c : separators) {
    HostSetAnsiCodePage(c.codePage);
    Text folder, name;
    SplitDestination(Text::FromCString(c.destination), &folder, &name);
    EXPECT_STREQ(folder.Data(), c.folder) << c.codePage << " " << c.destination;
    EXPECT_STREQ(name.Data(), c.name) << c.codePage << " " << c.destination;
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
