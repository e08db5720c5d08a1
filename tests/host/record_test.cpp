// The installation record: the registry values in their order, the uninstall
// entry, the user folder, the settings file, the four shortcuts through the
// shell link object, and their removal with the check of the desktop shortcut.
// Literals are code page 1250, like the program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "core/appstate.h"
#include "engine/record.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "hostwin/host_registry.h"
#include "hostwin/host_shell.h"
#include "package/package.h"
#include "tests/host/support/engine_fixture.h"

namespace {

const std::string kProduct = "HKLM\\software\\halvick software\\tovan";
const std::string kVersion = kProduct + "\\2.50";
const std::string kEntry = "HKLM\\software\\microsoft\\windows\\currentversion\\uninstall\\tovan2.50";
const std::string kUser = "C:\\Users\\Jan\\Documents\\Tovan";
const std::string kDesktop = "C:\\Users\\Jan\\Desktop";
const std::string kPrograms = "C:\\Users\\Jan\\Start Menu\\Programs";
const std::string kShellLink = "{00021401-0000-0000-C000-000000000046}";
const std::string kIShellLinkA = "{000214EE-0000-0000-C000-000000000046}";
const std::string kIPersistFile = "{0000010B-0000-0000-C000-000000000046}";

struct Language {
  int czech;
  std::string setupLang, product, mainLink, libraryTitle, uninstallTitle, settings;
};
const Language kEnglish = {0, "9", "Tovan", "Tovan.lnk", "Tovan with modification of example library", "Uninstall",
                           "[Global]\r\nLanguage=\"English\"\r\nLangPrev=\"Czech\"\r\n"};
const Language kCzech = {1, "5", "Vimo", "Vimo.lnk", "Vimo s modifikací vzorové knihovny", "Odinstalování",
                         "[Global]\r\nLanguage=\"Czech\"\r\nLangPrev=\"English\"\r\n"};

std::string Calls(const std::vector<HostShellCall>& calls) {
  std::ostringstream out;
  for (const HostShellCall& c : calls) out << c.call << " " << c.text << " " << c.number << "\n";
  return out.str();
}

class RecordTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    for (int g = 0; g < 9; g++) packageHeader.groups[g].sizeKB = 16u << g;
    Select({0, 2, 5});  // 16 + 64 + 512 KB
    HostRegJournal().clear();
  }

  std::string Menu(const Language& l) const { return kPrograms + "\\" + l.product + " 2.50"; }

  // The files and shortcuts a fresh installation in language l leaves.
  void Record(const Language& l) {
    czech = l.czech;
    freshInstall = 1;
    RecordInstallation();
    HostRegJournal().clear();
    HostShellCalls().clear();
    Recorded() = RunRecord();
  }

  std::string ShortcutCalls(const std::string& file, const std::string& target, const std::string& description,
                            const std::string& folder) {
    return "SetPath " + target + " 0\nSetDescription " + description + " 0\nSetWorkingDirectory " + folder +
           " 0\nSave " + file + " 1\n";
  }
};

TEST_F(RecordTest, FreshInstallationInBothLanguages) {
  for (const Language& l : {kEnglish, kCzech}) {
    SCOPED_TRACE(l.product);
    czech = l.czech;
    HostRegJournal().clear();
    HostShellCalls().clear();
    Recorded() = RunRecord();
    RecordInstallation();

    std::vector<std::string> journal = {
        "set " + kProduct + " LastPath=D:\\Tovan",
        "set " + kVersion + " Path=D:\\Tovan",
        "set " + kProduct + " SetupLang=" + l.setupLang,
        "set " + kVersion + " SetupLang=" + l.setupLang,
    };
    for (int g = 0; g < 9; g++)
      journal.push_back("set " + kVersion + " Group" + std::to_string(g) + "=" + (g == 0 || g == 2 || g == 5 ? "1" : "0"));
    journal.push_back("set " + kEntry + " DisplayName=" + l.product + " 2.50");
    journal.push_back("set " + kEntry + " UninstallString=\"D:\\Tovan\\Uninstal.exe\"");
    journal.push_back("set " + kEntry + " QuietUninstallString=\"D:\\Tovan\\Uninstal.exe\" /S");
    journal.push_back("set " + kEntry + " DisplayVersion=2.50");
    journal.push_back("set " + kEntry + " Publisher=Halvick Software");
    journal.push_back("set " + kEntry + " DisplayIcon=D:\\Tovan\\Uninstal.exe,0");
    journal.push_back("set " + kEntry + " InstallLocation=D:\\Tovan");
    journal.push_back("set " + kEntry + " EstimatedSize=dword:592");
    journal.push_back("set " + kEntry + " NoModify=dword:1");
    journal.push_back("set " + kEntry + " NoRepair=dword:1");
    journal.push_back("set " + kVersion + " User=" + kUser);
    journal.push_back("set " + kVersion + " Menu=" + Menu(l));
    journal.push_back("set " + kVersion + " Desktop=" + kDesktop);
    EXPECT_EQ(HostRegJournal(), journal);

    Bytes settings = Read(kUser + "\\Tovan.ini");
    EXPECT_EQ(std::string(settings.begin(), settings.end()), l.settings);
    EXPECT_EQ(settings.size(), 48u);
    EXPECT_TRUE(Exists(Menu(l)));

    std::string program = "D:\\Tovan\\Tovan.exe";
    std::string expected = "CoInitialize  0\nCoCreateInstance " + kShellLink + " " + kIShellLinkA +
                           " 1\nQueryInterface " + kIPersistFile + " 0\n" +
                           ShortcutCalls(kDesktop + "\\" + l.mainLink, program, l.product, kUser) +
                           ShortcutCalls(Menu(l) + "\\" + l.mainLink, program, l.product, kUser) +
                           ShortcutCalls(Menu(l) + "\\" + l.libraryTitle + ".lnk", program, l.libraryTitle,
                                         "D:\\Tovan") +
                           ShortcutCalls(Menu(l) + "\\" + l.uninstallTitle + ".lnk", "D:\\Tovan\\Uninstal.exe",
                                         l.uninstallTitle, "D:\\Tovan") +
                           "Release  1\nRelease  0\nCoUninitialize  0\n";
    EXPECT_EQ(Calls(HostShellCalls()), expected);
    std::optional<HostShortcut> desktop = HostReadShortcut((kDesktop + "\\" + l.mainLink).c_str());
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop->target, program);
    EXPECT_EQ(desktop->workingDirectory, kUser);
    EXPECT_EQ(HostComInitCount(), 0);
    EXPECT_EQ(HostShellObjectCount(), 0);
    EXPECT_EQ(Recorded().pages, std::vector<int>{5});
  }
}

// All users (/ALLUSERS, LocalSystem): the machine's common folders, recorded as
// usual, so that an uninstallation by anyone removes what was made there.
TEST_F(RecordTest, AllUsersTakesTheCommonFoldersOfTheMachine) {
  const std::string machineFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  const std::string programs = "C:\\ProgramData\\Start Menu\\Programs", desktop = "C:\\Users\\Public\\Desktop";
  HostRegSetText(HKEY_LOCAL_MACHINE, machineFolders, "Common Programs", programs);
  HostRegSetText(HKEY_LOCAL_MACHINE, machineFolders, "Common Desktop", desktop);
  HostRegSetText(HKEY_LOCAL_MACHINE, machineFolders, "Common Documents", "C:\\Users\\Public\\Documents");
  HostRegSetText(HKEY_LOCAL_MACHINE, machineFolders, "Personal", "C:\\Wrong");  // only the common names count
  MakeFolder(desktop);
  allUsers = 1;
  RecordInstallation();
  const std::string user = "C:\\Users\\Public\\Documents\\Tovan", menu = programs + "\\Tovan 2.50";
  EXPECT_EQ(Reg(kVersionKey, "User"), user);
  EXPECT_EQ(Reg(kVersionKey, "Menu"), menu);
  EXPECT_EQ(Reg(kVersionKey, "Desktop"), desktop);
  Bytes settings = Read(user + "\\Tovan.ini");
  EXPECT_EQ(std::string(settings.begin(), settings.end()), kEnglish.settings);
  for (const std::string& link : {desktop + "\\Tovan.lnk", menu + "\\Tovan.lnk", menu + "\\Uninstall.lnk"})
    EXPECT_TRUE(Exists(link)) << link;
  EXPECT_FALSE(Exists(kDesktop + "\\Tovan.lnk")) << "nothing in the user's own folders";
  EXPECT_FALSE(Exists(kUser));

  allUsers = 0;  // another account uninstalls: the record tells where
  RemoveInstallationRecord();
  EXPECT_FALSE(Exists(desktop + "\\Tovan.lnk"));
  EXPECT_FALSE(Exists(menu));
  EXPECT_TRUE(Exists(user + "\\Tovan.ini")) << "the user folder stays, as always";

  // A machine without the common values: no shortcuts, the fallback user folder.
  HostRegDeleteKeyTree(HKEY_LOCAL_MACHINE, machineFolders);
  allUsers = 1;
  RecordInstallation();
  EXPECT_EQ(Reg(kVersionKey, "Menu"), "");
  EXPECT_EQ(Reg(kVersionKey, "Desktop"), "");
  EXPECT_EQ(Reg(kVersionKey, "User"), "C:\\Dokuments\\Tovan");
}

TEST_F(RecordTest, FoldersFromTheShellAndTheirFallbacks) {
  struct Case {
    const Language* language;
    const char* personal;  // nullptr: no value
    const char* dest;
    std::string user, uninstaller;
  } cases[] = {
      {&kEnglish, nullptr, "D:\\Tovan", "C:\\Dokuments\\Tovan", "D:\\Tovan\\Uninstal.exe"},
      {&kCzech, "", "D:\\Tovan", "C:\\Dokumenty\\Tovan", "D:\\Tovan\\Uninstal.exe"},
      {&kEnglish, "C:\\Mine\\", "D:\\Tovan\\", "C:\\Mine\\Tovan", "D:\\Tovan\\Uninstal.exe"},
      {&kEnglish, "C:\\Mine", "C:\\Program Files\\Tovan", "C:\\Mine\\Tovan",
       "C:\\Program Files\\Tovan\\Uninstal.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    HostRegDeleteKeyTree(HKEY_LOCAL_MACHINE, kVersionKey);
    HostRegSetText(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                   "Personal", c.personal ? c.personal : "");
    if (!c.personal) {
      HostRegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
      for (std::string name : {"Desktop", "Programs"})
        HostRegSetText(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                       name, name == "Desktop" ? kDesktop : kPrograms);
    }
    destFolder = Text::FromCString(c.dest);
    czech = c.language->czech;
    HostShellCalls().clear();
    RecordInstallation();
    EXPECT_EQ(Reg(kVersionKey, "User"), c.user);
    EXPECT_TRUE(Exists(c.user + "\\Tovan.ini")) << "the user folder is made with its parents";
    EXPECT_EQ(Reg(kVersionKey, "Path"), c.dest) << "as held";
    EXPECT_EQ(Reg(kProductKey, "LastPath"), c.dest);
    EXPECT_EQ(Reg(kUninstallEntry, "UninstallString"), "\"" + c.uninstaller + "\"") << "quoted: blanks in the path";
    EXPECT_EQ(Reg(kUninstallEntry, "QuietUninstallString"), "\"" + c.uninstaller + "\" /S");
    EXPECT_EQ(Reg(kUninstallEntry, "DisplayIcon"), c.uninstaller + ",0");
    EXPECT_EQ(Reg(kUninstallEntry, "InstallLocation"), c.dest) << "as held";
    std::vector<HostShellCall> paths = HostShellCallsOf("SetPath");
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0].text, c.uninstaller.substr(0, c.uninstaller.size() - 12) + "Tovan.exe");
    EXPECT_EQ(paths[3].text, c.uninstaller);
    EXPECT_EQ(HostShellCallsOf("SetWorkingDirectory")[3].text, c.dest) << "as held";
  }
}

TEST_F(RecordTest, NoUninstallEntryWithoutTheListKey) {
  HostRegDeleteKeyTree(HKEY_LOCAL_MACHINE, kUninstallList);
  RecordInstallation();
  EXPECT_FALSE(HostRegKeyExists(HKEY_LOCAL_MACHINE, kUninstallList));
  EXPECT_EQ(Reg(kVersionKey, "Path"), "D:\\Tovan");
  freshInstall = 0;
  RecordInstallation();
  EXPECT_FALSE(HostRegKeyExists(HKEY_LOCAL_MACHINE, kUninstallList)) << "nor does a change of selection make one";
  const std::string other = std::string(kUninstallList) + "\\Other";
  HostRegSetText(HKEY_LOCAL_MACHINE, other, "DisplayName", "Other");
  HostRegSetText(HKEY_LOCAL_MACHINE, other, "UninstallString", "C:\\Other\\remove.exe");
  RecordInstallation();
  EXPECT_FALSE(HostRegKeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry)) << "nor its size alone, when the list exists";
  // The removal empties our entry's values before it deletes them, which makes
  // the entry for a moment: it goes again, and the other program's stays whole.
  RemoveInstallationRecord();
  EXPECT_FALSE(HostRegKeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry));
  EXPECT_EQ(Reg(other, "DisplayName"), "Other");
  EXPECT_EQ(Reg(other, "UninstallString"), "C:\\Other\\remove.exe");
  HostRegDeleteKeyTree(HKEY_LOCAL_MACHINE, kUninstallList);
  RemoveInstallationRecord();
  EXPECT_FALSE(HostRegKeyExists(HKEY_LOCAL_MACHINE, kUninstallList)) << "nor does the removal make one";
}

TEST_F(RecordTest, SettingsFileIsReplaced) {
  Write(kUser + "\\Tovan.ini", SampleBytes(500, 1));
  RecordInstallation();
  Bytes settings = Read(kUser + "\\Tovan.ini");
  EXPECT_EQ(std::string(settings.begin(), settings.end()), kEnglish.settings);
}

TEST_F(RecordTest, ChangeOfSelectionRewritesOnlyTheFirstValuesAndTheSize) {
  Record(kEnglish);
  Write(kUser + "\\Tovan.ini", SampleBytes(20, 1));
  Select({1});
  freshInstall = 0;
  czech = 1;
  RecordInstallation();
  std::vector<std::string> journal = {
      "set " + kProduct + " LastPath=D:\\Tovan", "set " + kVersion + " Path=D:\\Tovan",
      "set " + kProduct + " SetupLang=5", "set " + kVersion + " SetupLang=5"};
  for (int g = 0; g < 9; g++) journal.push_back("set " + kVersion + " Group" + std::to_string(g) + "=" + (g == 1 ? "1" : "0"));
  journal.push_back("set " + kEntry + " EstimatedSize=dword:32");
  EXPECT_EQ(HostRegJournal(), journal);
  EXPECT_TRUE(HostShellCalls().empty());
  EXPECT_EQ(Read(kUser + "\\Tovan.ini"), SampleBytes(20, 1));
  EXPECT_EQ(Recorded().pages, std::vector<int>{5});
}

// Whole KB as the parts list counts them, saturated at what a REG_DWORD holds.
TEST_F(RecordTest, EstimatedSizeIsTheSelectedGroupsKB) {
  struct Case {
    std::vector<int> selected;
    uint32_t sizeKB;  // of every group
    int64_t estimated;
  } cases[] = {
      {{}, 16, 0},
      {{8}, 16, 16},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 48, 432},
      {{3, 4}, 0x80000000u, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.estimated);
    for (int g = 0; g < 9; g++) packageHeader.groups[g].sizeKB = c.sizeKB;
    Select(c.selected);
    freshInstall = 1;
    RecordInstallation();
    EXPECT_EQ(RegDword(kUninstallEntry, "EstimatedSize"), c.estimated);
    EXPECT_EQ(RegDword(kUninstallEntry, "NoModify"), 1);
    EXPECT_EQ(RegDword(kUninstallEntry, "NoRepair"), 1);
  }
}

// An empty shell folder value would put that shortcut, or the menu folder, at the
// root of the current drive (E: here): it is skipped, the rest is made, and the
// removal looks for nothing there either.
TEST_F(RecordTest, EmptyShellFoldersPutNothingAtTheRootOfTheCurrentDrive) {
  const std::string kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  const std::string kFallbackUser = "C:\\Dokuments\\Tovan";
  struct Case {
    std::vector<std::string> empty;
    bool desktopLink, menuLinks;
  } cases[] = {
      {{"Programs"}, true, false},
      {{"Desktop"}, false, true},
      {{"Personal"}, true, true},
      {{"Programs", "Desktop", "Personal"}, false, false},
  };
  HostSetDriveRoot('E', root + "/e");
  HostSetCurrentDrive('E');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.empty[0] + (c.empty.size() > 1 ? " and more" : ""));
    std::filesystem::remove_all(root + "/e");
    std::filesystem::remove_all(HostOf(kPrograms));
    MakeFolder("E:\\");
    HostRegSetText(HKEY_CURRENT_USER, kShellFolders, "Personal", "C:\\Users\\Jan\\Documents");
    HostRegSetText(HKEY_CURRENT_USER, kShellFolders, "Programs", kPrograms);
    HostRegSetText(HKEY_CURRENT_USER, kShellFolders, "Desktop", kDesktop);
    for (const std::string& name : c.empty) HostRegSetText(HKEY_CURRENT_USER, kShellFolders, name, "");
    bool noPersonal = std::count(c.empty.begin(), c.empty.end(), "Personal") != 0;
    std::string user = noPersonal ? kFallbackUser : kUser;
    Recorded() = RunRecord();
    freshInstall = 1;
    RecordInstallation();

    EXPECT_EQ(Recorded().pages, std::vector<int>{5}) << "the installation still succeeds";
    EXPECT_EQ(FilesBelow("E:\\"), std::vector<std::string>{});
    EXPECT_EQ(FoldersBelow("E:\\"), std::vector<std::string>{});
    EXPECT_TRUE(Exists(user + "\\Tovan.ini")) << "an empty Personal keeps its fallback folder";
    EXPECT_EQ(Reg(kVersionKey, "Menu"), c.menuLinks ? Menu(kEnglish) : "");
    EXPECT_EQ(Reg(kVersionKey, "Desktop"), c.desktopLink ? kDesktop : "");
    EXPECT_EQ(Exists(kDesktop + "\\Tovan.lnk"), c.desktopLink);
    EXPECT_EQ(FilesBelow(Menu(kEnglish)).size(), c.menuLinks ? 3u : 0u);
    EXPECT_EQ(Reg(kUninstallEntry, "DisplayName"), "Tovan 2.50");

    // What an earlier installation with the same empty values would have left at
    // the root, and which would belong to this one: it stays.
    MakeFolder("E:\\Tovan 2.50");
    HostWriteShortcut("\\Tovan.lnk", {"D:\\Tovan\\Tovan.exe", user, ""});
    HostWriteShortcut("\\Tovan 2.50\\Uninstall.lnk", {"D:\\Tovan\\Uninstal.exe", "D:\\Tovan", ""});
    HostShellCalls().clear();
    RemoveInstallationRecord();
    EXPECT_EQ(FilesBelow("E:\\"), (std::vector<std::string>{"Tovan 2.50\\Uninstall.lnk", "Tovan.lnk"}));
    EXPECT_EQ(HostShellCallsOf("Load").size(), c.desktopLink ? 1u : 0u);
    EXPECT_FALSE(Exists(kDesktop + "\\Tovan.lnk"));
    EXPECT_FALSE(Exists(Menu(kEnglish)));
  }
}

// On a double-byte system a character of two bytes is one unit of the file name
// the shell link object takes: the shortcut is saved under its own name, and the
// removal finds it there.
TEST_F(RecordTest, DesktopFolderWithDoubleByteCharacters) {
  HostSetAnsiCodePage(932);
  const std::string desktop = "C:\\Users\\Jan\\\x83\x66\x83\x58\x83\x4E\x83\x67\x83\x62\x83\x76";  // デスクトップ
  MakeFolder(desktop);
  HostRegSetText(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                 "Desktop", desktop);
  RecordInstallation();
  EXPECT_EQ(FilesBelow(desktop), std::vector<std::string>{"Tovan.lnk"});
  std::optional<HostShortcut> link = HostReadShortcut((desktop + "\\Tovan.lnk").c_str());
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target, "D:\\Tovan\\Tovan.exe");
  EXPECT_EQ(link->workingDirectory, kUser);
  RemoveInstallationRecord();
  EXPECT_EQ(FilesBelow(desktop), std::vector<std::string>{});
}

TEST_F(RecordTest, ShellLinkFailuresSkipTheShortcutsAndReleaseWhatWasObtained) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> calls;
    int saved;
  } cases[] = {
      {"COM cannot start", [] { HostShell().coInitializeResult = E_FAIL; }, {"CoInitialize"}, 0},
      {"no link object", [] { HostShell().failCreateInstance = true; },
       {"CoInitialize", "CoCreateInstance", "CoUninitialize"}, 0},
      {"no file interface", [] { HostShell().failQueryInterface = true; },
       {"CoInitialize", "CoCreateInstance", "QueryInterface", "Release", "CoUninitialize"}, 0},
      // S_FALSE: COM was already started on this thread; it works the same.
      {"COM already started", [] { HostShell().coInitializeResult = S_FALSE; }, {}, 4},
      // A desktop folder that does not exist: that shortcut fails, the next ones do not.
      {"no desktop folder", [this] { std::filesystem::remove_all(HostOf(kDesktop)); }, {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(HostOf(kPrograms));
    MakeFolder(kDesktop);
    HostResetShell();
    c.arrange();
    RecordInstallation();
    if (!c.calls.empty()) {
      std::vector<std::string> names;
      for (const HostShellCall& call : HostShellCalls()) names.push_back(call.call);
      EXPECT_EQ(names, c.calls);
    }
    int saved = 0;
    for (std::string file : {kDesktop + "\\Tovan.lnk", Menu(kEnglish) + "\\Tovan.lnk",
                             Menu(kEnglish) + "\\Tovan with modification of example library.lnk",
                             Menu(kEnglish) + "\\Uninstall.lnk"})
      saved += HostReadShortcut(file.c_str()).has_value();
    EXPECT_EQ(saved, c.saved);
    EXPECT_EQ(HostComInitCount(), 0) << "every CoInitialize that succeeded is balanced";
    EXPECT_EQ(HostShellObjectCount(), 0);
    EXPECT_EQ(Reg(kVersionKey, "Desktop"), kDesktop) << "the registry record does not depend on COM";
  }
}

TEST_F(RecordTest, RemovalInTheSameLanguage) {
  for (const Language& l : {kEnglish, kCzech}) {
    SCOPED_TRACE(l.product);
    Record(l);
    RemoveInstallationRecord();
    std::vector<std::string> journal;
    for (std::string name : {"Path", "User", "Menu", "Desktop", "Group0", "Group1", "Group2", "Group3", "Group4",
                             "Group5", "Group6", "Group7", "Group8"}) {
      journal.push_back("set " + kVersion + " " + name + "=");
      journal.push_back("delete " + kVersion + " " + name);
    }
    journal.push_back("delete " + kVersion);
    journal.push_back("set " + kProduct + " LastPath=");
    journal.push_back("delete " + kProduct + " LastPath");
    journal.push_back("set " + kEntry + " DisplayName=");
    journal.push_back("set " + kEntry + " UninstallString=");
    journal.push_back("delete " + kEntry + " DisplayName");
    journal.push_back("delete " + kEntry + " UninstallString");
    for (std::string name : {"QuietUninstallString", "DisplayVersion", "Publisher", "DisplayIcon", "InstallLocation",
                             "EstimatedSize", "NoModify", "NoRepair"})
      journal.push_back("delete " + kEntry + " " + name);
    journal.push_back("delete " + kEntry);
    EXPECT_EQ(HostRegJournal(), journal);
    EXPECT_EQ(Reg(kProductKey, "SetupLang"), l.setupLang) << "stays with the product key";
    EXPECT_TRUE(RegHas(std::string(kUninstallList) + "\\Other", "DisplayName")) << "another program's entry stays";

    EXPECT_FALSE(Exists(Menu(l))) << "the menu shortcuts and their folder are gone";
    EXPECT_FALSE(Exists(kDesktop + "\\" + l.mainLink));
    EXPECT_TRUE(Exists(kUser + "\\Tovan.ini")) << "the user folder and its settings stay";
    std::vector<HostShellCall> loads = HostShellCallsOf("Load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].text, kDesktop + "\\" + l.mainLink);
    EXPECT_EQ(loads[0].number, STGM_SIMPLE | STGM_SHARE_DENY_NONE);
    EXPECT_EQ(HostShellCallsOf("GetPath")[0].number, 512);
    EXPECT_EQ(HostShellCallsOf("GetWorkingDirectory")[0].number, 512);
    EXPECT_EQ(HostComInitCount(), 0);
    EXPECT_EQ(HostShellObjectCount(), 0);
  }
}

TEST_F(RecordTest, RemovalWithTheOtherLanguageFindsNoShortcuts) {
  Record(kEnglish);
  czech = 1;
  RemoveInstallationRecord();
  EXPECT_FALSE(HostRegKeyExists(HKEY_LOCAL_MACHINE, kVersionKey));
  EXPECT_EQ(FilesBelow(Menu(kEnglish)), (std::vector<std::string>{"Tovan with modification of example library.lnk",
                                                                    "Tovan.lnk", "Uninstall.lnk"}))
      << "looked for under the Czech names; the folder stays, it is not empty";
  EXPECT_TRUE(Exists(kDesktop + "\\Tovan.lnk"));
  EXPECT_EQ(HostShellCallsOf("Load")[0].text, kDesktop + "\\Vimo.lnk");
}

// The desktop shortcut goes only while it still leads to this installation.
TEST_F(RecordTest, DesktopShortcutIsRemovedOnlyWhenItBelongs) {
  struct Case {
    const char* what;
    std::function<void(RecordTest&)> change;
    bool removed;
  } cases[] = {
      {"as made", [](RecordTest&) {}, true},
      {"target in other case",
       [](RecordTest&) { HostWriteShortcut((kDesktop + "\\Tovan.lnk").c_str(), {"d:\\TOVAN\\tovan.EXE", kUser, ""}); },
       true},
      {"another target",
       [](RecordTest&) { HostWriteShortcut((kDesktop + "\\Tovan.lnk").c_str(), {"E:\\Tovan\\Tovan.exe", kUser, ""}); },
       false},
      {"another working folder",
       [](RecordTest&) {
         HostWriteShortcut((kDesktop + "\\Tovan.lnk").c_str(), {"D:\\Tovan\\Tovan.exe", "C:\\Users\\Jan", ""});
       },
       false},
      {"working folder in other case",
       [](RecordTest&) {
         HostWriteShortcut((kDesktop + "\\Tovan.lnk").c_str(), {"D:\\Tovan\\Tovan.exe", "c:\\users\\jan\\documents\\tovan", ""});
       },
       false},
      {"not a shortcut", [](RecordTest& t) { t.Write(kDesktop + "\\Tovan.lnk", SampleBytes(30, 1)); }, false},
      {"no COM", [](RecordTest&) { HostShell().coInitializeResult = E_FAIL; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record(kEnglish);
    c.change(*this);
    RemoveInstallationRecord();
    EXPECT_EQ(Exists(kDesktop + "\\Tovan.lnk"), !c.removed);
    EXPECT_EQ(HostComInitCount(), 0);
    EXPECT_EQ(HostShellObjectCount(), 0);
    HostShell() = HostShellControl();
  }
}

}  // namespace
