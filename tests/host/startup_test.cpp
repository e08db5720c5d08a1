// Start-up decisions that need no window: language, running copies, installed
// state, default destination, own path and mode, first page; the language switch;
// the exit path and the start of a pending program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/appstate.h"
#include "core/exit.h"
#include "core/registry.h"
#include "core/startup.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "hostwin/host_registry.h"
#include "tests/host/support/program_state.h"
#include "wizard/language.h"

namespace {

const char kVersionPath[] = "Software\\Halvick Software\\Tovan\\2.50";
const char kProductPath[] = "Software\\Halvick Software\\Tovan";
const char kSystemPath[] = "Software\\Microsoft\\Windows\\CurrentVersion";  // as the system spells it

std::string Str(const Text& t) { return std::string(t.Data(), t.Length()); }
Text T(const std::string& s) { return Text::FromCStringN(s.data(), static_cast<int>(s.size())); }

class Startup : public ProgramTest {};

TEST_F(Startup, UninstallerNamesAreJudgedByTheEndOfThePath) {
  struct Case {
    const char* path;
    bool uninstaller;
  } cases[] = {
      {"C:\\Program Files\\Tovan\\Uninstal.exe", true},
      {"uninstal.exe", true},
      {"D:\\Remove.exe", true},
      {"C:\\Temp\\MyUninst.exe", true},
      {"DEINST.EXE", true},
      {"c:\\x\\deinstal.exe", true},
      {"c:\\x\\DInstall.Exe", true},
      {"c:\\x\\uinstall.exe", true},
      {"C:\\Setup\\Setup.exe", false},
      {"C:\\Setup\\Uninst.exe.bak", false},
      {"C:\\Uninstal.exe\\Setup.exe", false},
      {"C:\\Setup\\Uninstall.exe", false},  // neither ending: "NINSTALL.EXE", "NSTALL.EXE"
      {"NINST.EXE", false},
      {"UNINST.EX", false},
      {"Setup.exe", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsUninstallerName(T(c.path)), c.uninstaller);
  }
}

TEST_F(Startup, SystemLanguageChoosesCzechForCzechPolishAndSlovak) {
  struct Case {
    LANGID language;
    int32_t czech;
  } cases[] = {
      {0x0405, 1},  // Czech
      {0x0415, 1},  // Polish
      {0x041B, 1},  // Slovak
      {0x0005, 1},  // Czech, neutral sublanguage
      {0x0409, 0},  // English (United States)
      {0x0809, 0},  // English (United Kingdom)
      {0x0407, 0},  // German
      {0x040E, 0},  // Hungarian
      {0x0000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    EXPECT_EQ(LanguageFromSystem(c.language), c.czech);
  }
}

TEST_F(Startup, StoredSetupLangOverridesTheSystemLanguageOnlyForItsValues) {
  struct Case {
    const char* what;
    DWORD type;
    std::string stored;  // "-": no value
    int32_t system;
    int32_t czech;
  } cases[] = {
      {"9 on a Czech system", REG_SZ, "9", 1, 0},
      {"7 on a Czech system", REG_SZ, "7", 1, 0},
      {"12 on a Czech system", REG_SZ, "12", 1, 0},
      {"5 on an English system", REG_SZ, "5", 0, 1},
      {"21 on an English system", REG_SZ, "21", 0, 1},
      {"27 on an English system", REG_SZ, "27", 0, 1},
      {"8 keeps Czech", REG_SZ, "8", 1, 1},
      {"8 keeps English", REG_SZ, "8", 0, 0},
      {"blanks around 5 are trimmed", REG_SZ, " 5\t", 0, 1},
      {"05 is no value of the list", REG_SZ, "05", 0, 0},
      {"empty", REG_SZ, "", 1, 1},
      {"5 as REG_DWORD reads as empty", REG_DWORD, "\x05", 0, 0},
      {"no value", REG_SZ, "-", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostResetRegistry();
    if (c.stored != "-") {
      std::vector<uint8_t> data(c.stored.begin(), c.stored.end());
      if (c.type == REG_SZ) data.push_back(0);
      HostRegSetValue(HKEY_LOCAL_MACHINE, kVersionPath, "SetupLang", c.type, data);
    }
    czech = c.system;
    ReadLanguageSetting();
    EXPECT_EQ(czech, c.czech);
  }
}

TEST_F(Startup, AnotherCopyIsATopLevelWindowOfEitherClassByExactName) {
  struct Case {
    const char* className;
    bool child;
    bool found;
  } cases[] = {
      {"TovanMainFrameClass", false, true},
      {"TovanSetupClass", false, true},
      {"tovansetupclass", false, false},
      {"TovanSetupClass2", false, false},
      {"TovanSetup", false, false},
      {"TovanSetupClass", true, false},  // a child window is not a program
  };
  EXPECT_FALSE(AnotherCopyRunning());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    HostResetUser();
    HWND other = HostCreateWindow("Shell_TrayWnd", "");
    HostCreateWindow(c.className, "", c.child ? other : nullptr);
    HostCreateWindow("Notepad", "");
    EXPECT_EQ(AnotherCopyRunning(), c.found);
  }
}

TEST_F(Startup, InstalledStateComesFromPathAndTheNineGroupValues) {
  HostRegSetText(HKEY_LOCAL_MACHINE, kVersionPath, "Path", "  D:\\Apps\\Tovan ");
  HostRegSetText(HKEY_LOCAL_MACHINE, kVersionPath, "Group0", "0");
  HostRegSetText(HKEY_LOCAL_MACHINE, kVersionPath, "Group1", "11");
  HostRegSetText(HKEY_LOCAL_MACHINE, kVersionPath, "Group2", "");
  HostRegSetText(HKEY_LOCAL_MACHINE, kVersionPath, "Group3", "1");
  HostRegSetText(HKEY_LOCAL_MACHINE, kVersionPath, "Group4", " 1 ");
  HostRegSetValue(HKEY_LOCAL_MACHINE, kVersionPath, "Group5", REG_DWORD, {1, 0, 0, 0});
  HostRegSetText(HKEY_LOCAL_MACHINE, kVersionPath, "Group6", "yes");
  // Group7 missing
  HostRegSetText(HKEY_LOCAL_MACHINE, kVersionPath, "Group8", "01");
  const uint8_t expected[kGroupCount] = {0, 0, 0, 1, 1, 0, 0, 0, 0};

  ReadInstalledState();

  EXPECT_EQ(freshInstall, 0);
  EXPECT_EQ(Str(destFolder), "D:\\Apps\\Tovan");
  for (int g = 0; g < kGroupCount; g++) {
    SCOPED_TRACE(g);
    for (GroupEntry* table : {czechGroups, englishGroups}) {
      EXPECT_EQ(table[g].installed, expected[g]);
      EXPECT_EQ(table[g].selected, expected[g]);
      EXPECT_EQ(table[g].defaultSelected, 1);
    }
  }
  auto lastPath = HostRegGetValue(HKEY_LOCAL_MACHINE, kProductPath, "LastPath");
  ASSERT_TRUE(lastPath);
  EXPECT_EQ(lastPath->type, DWORD(REG_SZ));
  EXPECT_EQ(std::string(lastPath->data.begin(), lastPath->data.end()), std::string("D:\\Apps\\Tovan") + '\0');
}

TEST_F(Startup, WithoutARecordedPathNothingIsInstalledAndTheDefaultFolderIsUsed) {
  for (const char* path : {"-", "", "   "}) {
    SCOPED_TRACE(path);
    ResetProgramState();
    if (std::string(path) != "-") HostRegSetText(HKEY_LOCAL_MACHINE, kVersionPath, "Path", path);
    HostRegSetText(HKEY_LOCAL_MACHINE, kVersionPath, "Group3", "0");  // ignored without Path
    HostRegSetText(HKEY_LOCAL_MACHINE, kSystemPath, "ProgramFilesDir", "E:\\Programs");

    ReadInstalledState();

    EXPECT_EQ(freshInstall, 1);
    EXPECT_EQ(Str(destFolder), "E:\\Programs\\Tovan");
    for (int g = 0; g < kGroupCount; g++) {
      EXPECT_EQ(czechGroups[g].selected, 1);
      EXPECT_EQ(englishGroups[g].selected, 1);
      EXPECT_EQ(czechGroups[g].installed, 0);
      EXPECT_EQ(englishGroups[g].installed, 0);
    }
    EXPECT_FALSE(HostRegGetValue(HKEY_LOCAL_MACHINE, kProductPath, "LastPath"));
  }
}

TEST_F(Startup, DefaultDestinationIsTheProgramFolderWithOneBackslashAndTovan) {
  struct Case {
    const char* what;
    HKEY root;
    DWORD type;
    std::string stored;  // "-": no value
    const char* expected;
  } cases[] = {
      {"no value", HKEY_LOCAL_MACHINE, REG_SZ, "-", "C:\\Program Files\\Tovan"},
      {"without a backslash", HKEY_LOCAL_MACHINE, REG_SZ, "C:\\Program Files", "C:\\Program Files\\Tovan"},
      {"with a backslash", HKEY_LOCAL_MACHINE, REG_SZ, "D:\\Apps\\", "D:\\Apps\\Tovan"},
      {"blanks trimmed", HKEY_LOCAL_MACHINE, REG_SZ, "  D:\\Programy  ", "D:\\Programy\\Tovan"},
      {"drive root", HKEY_LOCAL_MACHINE, REG_SZ, "F:\\", "F:\\Tovan"},
      {"empty", HKEY_LOCAL_MACHINE, REG_SZ, "", "C:\\Program Files\\Tovan"},
      {"REG_EXPAND_SZ", HKEY_LOCAL_MACHINE, REG_EXPAND_SZ, "%SystemDrive%\\Apps", "C:\\Program Files\\Tovan"},
      {"only in the user's key", HKEY_CURRENT_USER, REG_SZ, "D:\\Apps", "C:\\Program Files\\Tovan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostResetRegistry();
    if (c.stored != "-") {
      std::vector<uint8_t> data(c.stored.begin(), c.stored.end());
      data.push_back(0);
      HostRegSetValue(c.root, kSystemPath, "ProgramFilesDir", c.type, data);
    }
    EXPECT_EQ(Str(DefaultDestination()), c.expected);
  }
}

TEST_F(Startup, OwnPathIsTheModuleFileWhenItExistsElseSetupExe) {
  char folder[] = "/tmp/startup_test.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  HostSetDriveRoot('C', folder);
  std::ofstream(std::string(folder) + "/Uninstal.exe") << "MZ";
  struct Case {
    const char* moduleName;
    const char* ownPath;
  } cases[] = {
      {"C:\\Uninstal.exe", "C:\\Uninstal.exe"},
      {"C:\\Missing\\Setup.exe", "Setup.exe"},
      {"", "Setup.exe"},  // GetModuleFileNameA fails
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moduleName);
    HostSetModuleFileName(c.moduleName);
    FindOwnPath();
    EXPECT_EQ(Str(ownPath), c.ownPath);
  }
  std::remove((std::string(folder) + "/Uninstal.exe").c_str());
  rmdir(folder);
}

TEST_F(Startup, FirstPageFollowsModeAndInstalledState) {
  struct Case {
    int32_t uninstall, fresh, page;
  } cases[] = {
      {0, 1, 0},  // installer, nothing installed: language
      {0, 0, 1},  // installer, installed: menu
      {1, 0, 7},  // uninstaller, installed: the question
      {1, 1, 6},  // uninstaller, nothing installed: finished
  };
  for (const Case& c : cases) {
    uninstallMode = c.uninstall;
    freshInstall = c.fresh;
    EXPECT_EQ(FirstPage(), c.page) << c.uninstall << c.fresh;
  }
}

TEST_F(Startup, ApplyLanguageSwitchesTheGroupTableAndTheTitle) {
  mainWindow = HostCreateWindow("TovanSetupClass", "");
  czech = 1;
  ApplyLanguage();
  EXPECT_EQ(currentGroups, czechGroups);
  EXPECT_EQ(HostWindowText(mainWindow), "Instalátor aplikace Vimo 2.50");
  czech = 0;
  ApplyLanguage();
  EXPECT_EQ(currentGroups, englishGroups);
  EXPECT_EQ(HostWindowText(mainWindow), "Installator of the Tovan Application 2.50");
}

TEST_F(Startup, StartProgramTrimsLeadingBlanksAndStartsNothingWhenEmpty) {
  struct Case {
    const char* line;
    const char* started;  // null: nothing
  } cases[] = {
      {"  \t C:\\Temp\\cleanup.exe", "C:\\Temp\\cleanup.exe"},
      {"C:\\Temp\\cleanup.exe  ", "C:\\Temp\\cleanup.exe  "},
      {"\"C:\\Temp\\My Cleanup.exe\" x", "\"C:\\Temp\\My Cleanup.exe\" x"},
      {"", nullptr},
      {" \t\r\n ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HostStartedPrograms().clear();
    StartProgram(T(c.line), T("C:\\Temp\\"));
    if (c.started) {
      ASSERT_EQ(HostStartedPrograms().size(), 1u);
      EXPECT_EQ(HostStartedPrograms()[0].commandLine, c.started);
      EXPECT_EQ(HostStartedPrograms()[0].currentFolder, "C:\\Temp\\");
    } else {
      EXPECT_TRUE(HostStartedPrograms().empty());
    }
  }
}

TEST_F(Startup, ExitProgramStartsThePendingProgramThenEndsWithCodeZero) {
  for (const char* pending : {" C:\\Temp\\cleanup.exe", ""}) {
    SCOPED_TRACE(pending);
    ResetProgramState();
    ASSERT_TRUE(pendingProgram.SetCString(pending));
    ASSERT_TRUE(pendingFolder.SetCString("C:\\Temp\\"));
    LOGPALETTE logical = {0x300, 1, {{192, 192, 192, 0}}};
    palette = CreatePalette(&logical);
    unsigned exitCode = 99;
    size_t startedAtExit = 99;
    HostSetExitHook([&](unsigned code) {
      exitCode = code;
      startedAtExit = HostStartedPrograms().size();
    });
    EXPECT_THROW(ExitProgram(), HostExit);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(DeleteObject(palette));  // ExitProgram deleted it
    if (*pending) {
      ASSERT_EQ(startedAtExit, 1u);
      EXPECT_EQ(HostStartedPrograms()[0].commandLine, "C:\\Temp\\cleanup.exe");
      EXPECT_EQ(HostStartedPrograms()[0].currentFolder, "C:\\Temp\\") << "in its own folder, not the caller's";
    } else {
      EXPECT_EQ(startedAtExit, 0u);
    }
  }
  ResetProgramState();  // the global texts must not outlive the heap ExitProgram destroyed
}

}  // namespace
