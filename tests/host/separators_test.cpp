// Paths as Windows reads them: "\" and "/" both separate folders, and a path is
// read by characters of the system code page, so the second byte of a
// double-byte character is part of its letter, also when it is 0x5C. In code
// page 932 ソ is 0x83 0x5C and 表 is 0x95 0x5C; in code page 1250 the same bytes
// are a letter (ƒ, •) and a backslash. hostwin reads paths the same way, so a
// file that lands beside its folder shows up beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/appstate.h"
#include "engine/install.h"
#include "engine/uninstall.h"
#include "hostwin/host_control.h"
#include "hostwin/host_registry.h"
#include "hostwin/host_shell.h"
#include "tests/host/support/engine_fixture.h"

namespace {

const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

class SeparatorTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    files = {
        {0, "TOVAN.EXE", SampleBytes(900, 1)},
        {1, "EXAMPLES\\DEMO\\A.KLI", SampleBytes(500, 2)},
    };
  }

  // An empty drive D:, no record, every group to install.
  void NextCase(UINT codePage) {
    HostSetAnsiCodePage(codePage);
    std::filesystem::remove_all(HostOf("D:\\"));
    std::filesystem::remove_all(HostOf("C:\\Users"));
    MakeFolder("D:\\");
    HostMessageBoxes().clear();
    Recorded() = RunRecord();
    HostRegDeleteKeyTree(HKEY_LOCAL_MACHINE, kVersionKey);
    destFolder = Text::FromCString(kDest);
    freshInstall = 1;
    uninstallMode = 0;  // from the installer's menu: Uninstal.exe goes directly
    Select({0, 1, 2, 3, 4, 5, 6, 7, 8});
    for (int g = 0; g < 9; g++) currentGroups[g].installed = 0;
  }

  static std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The destination, the desktop, the menu's "Programs" and the user's "Personal"
// folder each end in a letter whose second byte is 0x5C. Under code page 932
// each is a folder of its own, and every file and shortcut goes into it; under
// code page 1250 the same bytes end in a backslash, which needs no second one.
TEST_F(SeparatorTest, FoldersEndingInALetterWhoseSecondByteIs5C) {
  struct Case {
    UINT codePage;
    const char* ending;
    const char* separator;  // what follows the folder's name in a path below it
  } cases[] = {
      {932, "\x83\x5C", "\\"},  // ソ
      {932, "\x95\x5C", "\\"},  // 表
      {1250, "\x83\x5C", ""},   // ƒ, then the backslash
      {1250, "\x95\x5C", ""},   // •, then the backslash
  };
  BuildSetup();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + c.ending);
    NextCase(c.codePage);
    const std::string e = c.ending, s = c.separator;
    const std::string dest = "D:\\Apps" + e;
    HostRegSetText(HKEY_CURRENT_USER, kShellFolders, "Personal", "C:\\Users\\Jan\\Docs" + e);
    HostRegSetText(HKEY_CURRENT_USER, kShellFolders, "Programs", "C:\\Users\\Jan\\Programs" + e);
    HostRegSetText(HKEY_CURRENT_USER, kShellFolders, "Desktop", "C:\\Users\\Jan\\Desk" + e);
    MakeFolder("C:\\Users\\Jan\\Desk" + e);
    destFolder = Text::FromCString(dest.c_str());

    RunInstall();
    EXPECT_EQ(Recorded().pages, std::vector<int>{5});
    EXPECT_TRUE(HostMessageBoxes().empty());
    EXPECT_EQ(FilesBelow("D:\\"), Sorted({"Apps" + e + s + "EXAMPLES\\DEMO\\A.KLI", "Apps" + e + s + "TOVAN.EXE",
                                          "Apps" + e + s + "Uninstal.exe"}));
    for (const PackedFile& f : files) EXPECT_EQ(Read(dest + s + f.name), f.bytes) << f.name;
    const std::string menu = "Programs" + e + s + "Tovan 2.50\\";
    EXPECT_EQ(FilesBelow("C:\\Users\\Jan"),
              Sorted({"Desk" + e + s + "Tovan.lnk", "Docs" + e + s + "Tovan\\Tovan.ini", menu + "Tovan.lnk",
                      menu + "Tovan with modification of example library.lnk", menu + "Uninstall.lnk"}));
    std::optional<HostShortcut> link = HostReadShortcut(("C:\\Users\\Jan\\Desk" + e + s + "Tovan.lnk").c_str());
    EXPECT_EQ(link ? link->target : "(no shortcut)", dest + s + "Tovan.exe");
    EXPECT_EQ(link ? link->workingDirectory : "(no shortcut)", "C:\\Users\\Jan\\Docs" + e + s + "Tovan");

    RunUninstall();
    EXPECT_EQ(Recorded().pages, (std::vector<int>{5, 6}));
    EXPECT_TRUE(FilesBelow("D:\\").empty());
    EXPECT_TRUE(FoldersBelow("D:\\").empty()) << "the destination and its folders are gone";
    EXPECT_EQ(FilesBelow("C:\\Users\\Jan"), std::vector<std::string>{"Docs" + e + s + "Tovan\\Tovan.ini"})
        << "the shortcuts are gone, the user's settings stay";
    EXPECT_FALSE(Exists("C:\\Users\\Jan\\" + menu)) << "the menu folder is gone";
  }
}

// The package's names as Windows splits them, through the whole life of an
// installation: the install makes their folders, the removal pass of a change
// and the uninstall run remove them again. The reader takes every "\" and "/"
// byte for a separator when it judges a name (a name sound that way is sound in
// any code page); here the runs split as the system does.
TEST_F(SeparatorTest, PackageNamesWithEitherSeparatorAndDoubleByteLetters) {
  struct Case {
    UINT codePage;
    const char* name;
    std::vector<std::string> files, folders;  // below the destination, as the disk holds them
  } cases[] = {
      {1250, "A/B.TXT", {"A\\B.TXT"}, {"A"}},
      {932, "A/B.TXT", {"A\\B.TXT"}, {"A"}},
      {1250, "A\\B/C\\D.TXT", {"A\\B\\C\\D.TXT"}, {"A", "A\\B", "A\\B\\C"}},
      // ソ and a letter: one folder under 932, two under 1250
      {932, "X\x83\\Y\\Z.TXT", {"X\x83\\Y\\Z.TXT"}, {"X\x83\\Y"}},
      {1250, "X\x83\\Y\\Z.TXT", {"X\x83\\Y\\Z.TXT"}, {"X\x83", "X\x83\\Y"}},
      // a file whose name holds ソ, in a folder
      {932, "A\\X\x83\\Y.TXT", {"A\\X\x83\\Y.TXT"}, {"A"}},
      {1250, "A\\X\x83\\Y.TXT", {"A\\X\x83\\Y.TXT"}, {"A", "A\\X\x83"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + c.name);
    NextCase(c.codePage);
    files = {{0, "TOVAN.EXE", SampleBytes(900, 1)}, {1, c.name, SampleBytes(500, 2)}};
    BuildSetup();
    Select({0, 1});
    std::vector<std::string> all = c.files;
    all.push_back("TOVAN.EXE");
    all.push_back("Uninstal.exe");

    RunInstall();
    EXPECT_EQ(Recorded().pages, std::vector<int>{5});
    EXPECT_TRUE(HostMessageBoxes().empty());
    EXPECT_EQ(FilesBelow(kDest), Sorted(all));
    EXPECT_EQ(FoldersBelow(kDest), Sorted(c.folders));
    EXPECT_EQ(Read(PathOf(c.name)), files[1].bytes);

    RunUninstall();
    EXPECT_FALSE(Exists(kDest)) << "every file and folder is gone";

    PlaceInstalled(kDest, {0, 1});
    Select({0});
    RunInstall();
    EXPECT_EQ(FilesBelow(kDest), Sorted({"TOVAN.EXE", "Uninstal.exe"}));
    EXPECT_TRUE(FoldersBelow(kDest).empty()) << "the removal pass removes the emptied folders";
  }
}

}  // namespace
