// Unattended runs (/S): for each fault the engine can meet, the exit code, the
// log's lines and no box; and the end state the same as the wizard's after the
// same fault and the answer the unattended run gives: every file with its bytes
// (and under the destination its time), and every registry change in order.
// Literals are code page 1250, like the program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "app/unattended.h"
#include "core/appstate.h"
#include "core/boxes.h"
#include "core/exit.h"
#include "core/memory.h"
#include "core/setuplog.h"
#include "core/accounts.h"
#include "core/startup.h"
#include "core/switches.h"
#include "engine/install.h"
#include "engine/uninstall.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "hostwin/host_registry.h"
#include "package/package.h"
#include "tests/host/support/engine_fixture.h"
#include "wizard/diskspace.h"

namespace fs = std::filesystem;

namespace {

const std::string kLog = "C:\\Temp\\Tovan 2.50 setup.log";

// What a run leaves: every file of the sandbox but the log, with its bytes and,
// below the destination, its time; the registry's changes in order.
struct EndState {
  std::map<std::string, std::string> files;
  std::vector<std::string> registry;
  bool operator==(const EndState& o) const { return files == o.files && registry == o.registry; }
};

std::ostream& operator<<(std::ostream& out, const EndState& s) {
  for (const auto& [name, what] : s.files) out << "\n  " << name << " (" << what.size() << ")";
  for (const std::string& change : s.registry) out << "\n  " << change;
  return out;
}

class UnattendedTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    files = {
        {0, "README.TXT", SampleBytes(300, 1)},
        {0, "TOVAN.EXE", SampleBytes(40000, 2)},  // a refill inside it
        {0, "EMPTY.DAT", {}},
        {3, "PICTURES\\SKY.BMP", SampleBytes(90000, 6)},
        {3, "PICTURES\\SEA.BMP", SampleBytes(1500, 7)},
        {5, "SOUNDS\\BELL.WAV", SampleBytes(900, 9)},
    };
    BuildSetup();
    HostRegJournal().clear();
  }

  // Groups 0 and 3 installed in kDest, as start-up finds them.
  void Installed() {
    PlaceInstalled(kDest, {0, 3});
    ReadInstalledState();
    HostRegJournal().clear();
  }

  // A program started afresh, on the package of SetUp.
  void Restart() {
    TearDown();
    streams = std::vector<Bytes>(9);
    SetUp();
  }

  // The global texts must not outlive the heap that the last exit destroyed.
  void TearDown() override {
    EngineTest::TearDown();
    ResetProgramState();
  }

  EndState Snapshot() const {
    EndState s;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      std::string name = e.path().string().substr(root.size());
      if (name == "/c/Temp/Tovan 2.50 setup.log") continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::string what((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (name.rfind("/d/Tovan/", 0) == 0) what += "@" + std::to_string(e.last_write_time().time_since_epoch().count());
      s.files[name] = what;
    }
    s.registry = HostRegJournal();
    return s;
  }

  std::vector<std::string> LogLines() const {
    std::ifstream in(HostOf(kLog), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      EXPECT_EQ(line.empty() ? ' ' : line.back(), '\r') << "every line whole";
      if (!line.empty()) line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // The wizard with the same choice (the command line's presets) and a person's
  // answers.
  void RunWizard(const char* line) {
    ParseCommandLine(line, &switches);
    switches.mode = kAttended;
    uninstallMode = IsUninstallerName(ownPath);
    if (switches.uninstall || uninstallMode) {
      RunUninstall();
      return;
    }
    if (freshInstall) {
      destFolder = OfferedDestination();
      ExpandDestination();
    }
    for (int g = 0; g < 9; g++)
      currentGroups[g].selected =
          GroupChosen(g, freshInstall ? currentGroups[g].defaultSelected : currentGroups[g].installed);
    RunInstall();
  }

  // The unattended run to the end of the program, with start-up's steps around
  // it in their order; its exit code.
  unsigned RunSilently(const char* line) {
    ParseCommandLine(line, &switches);
    HostSetMessageBoxHook(
        [](const HostMessageBox& box) { ADD_FAILURE() << "a box in an unattended run: " << box.caption; });
    unsigned code = ~0u;
    try {
      ReadLanguageSetting();
      BeginSwitchedRun(false);
      if (czech) currentGroups = czechGroups;  // as ApplyLanguage
      uninstallMode = IsUninstallerName(ownPath);
      CheckSwitches();
      RunUnattended(runView, nullptr);
    } catch (const HostExit& e) {
      code = e.code;
    }
    return code;
  }
};

// One line of the log: a line ending in "..." matches every line it begins.
bool Matches(const std::string& line, const std::string& wanted) {
  if (wanted.size() > 3 && wanted.compare(wanted.size() - 3, 3, "...") == 0)
    return line.compare(0, wanted.size() - 3, wanted, 0, wanted.size() - 3) == 0;
  return line == wanted;
}

const char kInstall[] = "Setup.exe /S /D=D:\\Tovan /COMPONENTS=0,3";
const std::string kCreateError =
    "Message Write Error: Error - could not create destination file | D:\\Tovan\\PICTURES\\SEA.BMP | Installation "
    "can't continue and will be interrupted. It can be caused by: |    - overwriten destination EXE program is running "
    "|    - overwriten destination file is opened by some other program |    - wrongly entered destination folder "
    "(e.g. invalid disk) |    - destination disk is full or it is write protected | file "
    "D:\\Tovan\\PICTURES\\SEA.BMP, system error ";
const std::string kWriteError =
    "Message Write Error: Error writing destination file | D:\\Tovan\\PICTURES\\SEA.BMP | Destination disk is maybe "
    "full. | Installation can't continue and will be interrupted. | file D:\\Tovan\\PICTURES\\SEA.BMP, system error ";
const std::string kReadError =
    "Message Error Reading Installation Data: Error reading installation data from file TOVANMIN.EXE. | If "
    "installation CD-ROM was removed from the drive, | insert it back. Otherwise the installation file | is maybe "
    "damaged. | file C:\\Setup\\Setup.exe, system error 23 | answer: ";
const std::string kFirstInstallation[] = {"Mode: first installation, silent", "Language: English",
                                          "Destination: D:\\Tovan", "Groups: 0,3",
                                          "Shortcuts and the settings file: the user's folders"};

TEST_F(UnattendedTest, EachFaultEndsAsTheWizardEndsAfterTheSameAnswer) {
  struct Case {
    const char* what;
    const char* line;
    std::function<void(UnattendedTest&)> arrange;                  // before the run
    std::function<void(const std::string&, bool unattended)> atFile;  // as a file's name shows
    int rearm;             // while a box is up (the wizard) or the run waits to retry: the read fails again, this often
    std::vector<int> answers;  // the wizard's, to the same boxes
    unsigned code;
    std::vector<std::string> log;  // in order, after the command line
  } cases[] = {
      {"no fault", kInstall, nullptr, nullptr, 0, {}, 0,
       {kFirstInstallation[0], kFirstInstallation[1], kFirstInstallation[2], kFirstInstallation[3],
        kFirstInstallation[4], "Installed.", "Exit code: 0"}},
      {"a folder in the way", kInstall, [](UnattendedTest& t) { t.MakeFolder(t.PathOf("PICTURES\\SEA.BMP\\X")); },
       nullptr, 0, {IDOK}, kExitFatal,
       {kFirstInstallation[4], kCreateError + "5 | answer: OK", "Failed.", "Exit code: 1603"}},
      {"the disk full",
       kInstall, nullptr,
       [](const std::string& name, bool) {
         if (name == "D:\\Tovan\\PICTURES\\SEA.BMP") HostFaults().failWrite = 1;
       },
       0, {IDOK}, kExitDiskFull, {kWriteError + "112 | answer: OK", "Failed.", "Exit code: 112"}},
      {"a short write", kInstall, nullptr,
       [](const std::string& name, bool) {
         if (name == "D:\\Tovan\\PICTURES\\SEA.BMP") HostFaults().shortWrite = 1;
       },
       0, {IDOK}, kExitFatal, {kWriteError + "0 | answer: OK", "Failed.", "Exit code: 1603"}},
      {"a damaged stream", kInstall,
       [](UnattendedTest& t) {
         t.streams[3] = t.PackGroup(3);
         t.streams[3][t.streams[3].size() / 2] ^= 0x20;
         t.BuildSetup();
       },
       nullptr, 0, {IDOK}, kExitFatal, {"Message Installation Error: ...", "Failed.", "Exit code: 1603"}},
      {"read errors that two retries mend", kInstall, nullptr,
       [](const std::string& name, bool) {
         if (name == "D:\\Tovan\\TOVAN.EXE") HostFaults().failRead = 1;
       },
       1, {IDRETRY, IDRETRY}, 0, {kReadError + "Retry", kReadError + "Retry", "Installed.", "Exit code: 0"}},
      {"read errors that the retries do not mend", kInstall, nullptr,
       [](const std::string& name, bool) {
         if (name == "D:\\Tovan\\TOVAN.EXE") HostFaults().failRead = 1;
       },
       3, {IDRETRY, IDRETRY, IDRETRY, IDCANCEL}, kExitFatal,
       {kReadError + "Retry", kReadError + "Retry", kReadError + "Retry", kReadError + "Cancel", "Failed.",
        "Exit code: 1603"}},
      {"a stop while TOVAN.EXE is written", kInstall, nullptr,
       [](const std::string& name, bool unattended) {
         if (name != "D:\\Tovan\\TOVAN.EXE") return;
         if (unattended)
           RequestStop("okno bylo zavřeno", "the window was closed");
         else
           breakRequested = 1;  // the person presses Cancel
       },
       0, {IDYES}, kExitStopped,
       {"Stop requested: the window was closed", "Message Installation Break: There will remain already installed "
        "files in folder D:\\Tovan | if you break installation. You can delete those files by File Explorer. | Do you "
        "really want to break the installation? | answer: Yes", "Stopped.", "Exit code: 1602"}},
      {"a change", "Setup.exe /S /COMPONENTS=0,5 /D=C:\\Elsewhere",
       [](UnattendedTest& t) { t.Installed(); },
       nullptr, 0, {}, 0,
       {"Mode: change of selection, silent", "Language: English", "Destination: D:\\Tovan",
        "/D ignored: the installed folder is used", "Groups: 0,5 (installed: 0,3)", "Selection changed.",
        "Exit code: 0"}},
      {"an uninstallation by the uninstaller", "Uninstal.exe /S",
       [](UnattendedTest& t) {
         t.Installed();
         ownPath = Text::FromCString("D:\\Tovan\\Uninstal.exe");
         HostFaults().lockedPath = t.HostOf(t.PathOf("Uninstal.exe"));  // the running program
       },
       nullptr, 0, {}, 0,
       {"Mode: uninstallation, silent", "Language: English", "Destination: D:\\Tovan", "Uninstalled.",
        "Exit code: 0"}},
      {"an uninstallation by the setup program", "Setup.exe /S /UNINSTALL /ALLUSERS",
       [](UnattendedTest& t) { t.Installed(); },
       nullptr, 0, {}, 0,
       {"Mode: uninstallation, silent", "Language: English", "Destination: D:\\Tovan",
        "/ALLUSERS ignored: the recorded folders of the shortcuts and the settings are used", "Uninstalled.",
        "Exit code: 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EndState wizard, silent;
    for (bool unattended : {false, true}) {
      Restart();
      if (c.arrange) c.arrange(*this);
      auto atFile = c.atFile;
      Recorded().onFileName = [atFile, unattended](const std::string& name) {
        if (atFile) atFile(name, unattended);
      };
      int rearm = c.rearm;
      std::vector<DWORD> sleeps;
      auto again = [&rearm] {
        if (rearm-- > 0) HostFaults().failRead = 1;
      };
      if (!unattended) {
        HostScriptMessageBoxes(c.answers);
        HostSetMessageBoxHook([&again](const HostMessageBox&) { again(); });
        RunWizard(c.line);
        EXPECT_EQ(HostMessageBoxes().size(), c.answers.size());
        wizard = Snapshot();
        continue;
      }
      HostSetSleepHook([&](DWORD ms) {
        sleeps.push_back(ms);
        again();
      });
      EXPECT_EQ(RunSilently(c.line), c.code);
      silent = Snapshot();
      size_t retries = static_cast<size_t>(std::count(c.answers.begin(), c.answers.end(), IDRETRY));
      EXPECT_EQ(sleeps, std::vector<DWORD>(retries, 1000))
          << "a second before each retry";
      std::vector<std::string> lines = LogLines();
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[1], "Command line: " + std::string(c.line));
      size_t at = 2;
      for (const std::string& wanted : c.log) {
        while (at < lines.size() && !Matches(lines[at], wanted)) at++;
        EXPECT_LT(at, lines.size()) << "the log lacks, in its order: " << wanted;
      }
      EXPECT_EQ(lines.back(), c.log.back());
      if (std::string(c.line).rfind("Uninstal.exe", 0) == 0) {
        ASSERT_EQ(HostStartedPrograms().size(), 1u) << "the cleanup program takes over";
        EXPECT_EQ(HostStartedPrograms()[0].commandLine, "\"C:\\Temp\\~TEMP0.EXE\"");
      }
    }
    EXPECT_EQ(silent, wizard);
  }
}

// Runs that end before anything is written: the code, the log's closing lines,
// and the sandbox and the registry as they were.
TEST_F(UnattendedTest, RunsThatWriteNothing) {
  auto installed = [](UnattendedTest& t) { t.Installed(); };
  struct Case {
    const char* what;
    const char* line;
    std::function<void(UnattendedTest&)> arrange;
    unsigned code;
    std::vector<std::string> last;  // the log's last lines
    int sleeps;
  } cases[] = {
      {"a change without /COMPONENTS", "Setup.exe /S", installed, 0,
       {"Nothing to change: no /COMPONENTS.", "Exit code: 0"}, 0},
      {"a change to what is installed", "Setup.exe /PASSIVE /COMPONENTS=3,0", installed, 0,
       {"Groups: 0,3 (installed: 0,3)", "Nothing to change: the groups are installed as /COMPONENTS lists them.",
        "Exit code: 0"},
       0},
      {"an uninstallation with nothing installed", "Uninstal.exe /S",
       [](UnattendedTest&) { ownPath = Text::FromCString("C:\\Setup\\Uninstal.exe"); }, 0,
       {"Mode: uninstallation, silent", "Language: English",
        "Nothing to uninstall: the application is not installed.", "Exit code: 0"},
       0},
      {"no group for a first installation", "Setup.exe /S /COMPONENTS=", nullptr, kExitInvalidCommandLine,
       {"Invalid command line: no group chosen for a first installation", "Exit code: 1639"}, 0},
      {"groups for the uninstaller", "Uninstal.exe /S /COMPONENTS=1",
       [&installed](UnattendedTest& t) {
         installed(t);
         ownPath = Text::FromCString("D:\\Tovan\\Uninstal.exe");
       },
       kExitInvalidCommandLine,
       {"Invalid command line: /COMPONENTS with an uninstallation", "Exit code: 1639"}, 0},
      {"not enough free space", "Setup.exe /S /LANG=cs", [](UnattendedTest&) { HostSetFreeBytes(1 << 20); },
       kExitDiskFull, {"Nedostatek volného místa na C:\\: potřeba 3 MB, volno 1 MB", "Návratový kód: 112"}, 0},
      {"a damaged package", "Setup.exe /S",
       [](UnattendedTest& t) {
         Bytes setup = t.Read("C:\\Setup\\Setup.exe");
         setup[t.fixture.listsPos] ^= 1;  // the first file's size
         t.Write("C:\\Setup\\Setup.exe", setup);
       },
       kExitUnreadable,
       {"Message Error Reading Installation Data: Error reading installation data from file TOVAN250.EXE...",
        "The setup file cannot be read, or its package is damaged: C:\\Setup\\Setup.exe", "Exit code: 1620"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    if (c.arrange) c.arrange(*this);
    HostRegJournal().clear();
    EndState before = Snapshot();
    std::vector<DWORD> sleeps;
    HostSetSleepHook([&sleeps](DWORD ms) { sleeps.push_back(ms); });
    EXPECT_EQ(RunSilently(c.line), c.code);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(sleeps, std::vector<DWORD>(c.sleeps, 1000));
    std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), c.last.size());
    for (size_t i = 0; i < c.last.size(); i++)
      EXPECT_TRUE(Matches(lines[lines.size() - c.last.size() + i], c.last[i]))
          << lines[lines.size() - c.last.size() + i] << "\nwanted: " << c.last[i];
  }
}

// The log's name in the temporary folder is known to every program of the
// user, and the run is elevated: whatever stands at the name (a link to a
// system file, a hard link to one, last run's log) goes, and the log is a new
// file of its own. The file behind a link keeps its bytes.
TEST_F(UnattendedTest, TheLogIsNeverWrittenThroughWhatStandsAtItsName) {
  const std::string victim = "C:\\Windows\\system32\\KEPT.DLL";
  struct Case {
    const char* what;
    std::function<void(UnattendedTest&)> plant;
    bool logged;  // a link to a folder is a folder: no log, as on Windows
  } cases[] = {
      {"a symbolic link", [&victim](UnattendedTest& t) { fs::create_symlink(t.HostOf(victim), t.HostOf(kLog)); },
       true},
      {"a hard link", [&victim](UnattendedTest& t) { fs::create_hard_link(t.HostOf(victim), t.HostOf(kLog)); },
       true},
      {"the last run's log", [](UnattendedTest& t) { t.Write(kLog, SampleBytes(9000, 3)); }, true},
      {"a link to a folder",
       [](UnattendedTest& t) { fs::create_directory_symlink(t.HostOf("C:\\Windows\\system32"), t.HostOf(kLog)); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    Write(victim, SampleBytes(500, 4));
    fs::create_directories(fs::path(HostOf(kLog)).parent_path());
    c.plant(*this);
    EXPECT_EQ(RunSilently("Setup.exe /S /BOGUS"), kExitInvalidCommandLine);
    EXPECT_EQ(Read(victim), SampleBytes(500, 4));
    EXPECT_EQ(fs::hard_link_count(HostOf(victim)), 1u);
    EXPECT_EQ(std::distance(fs::directory_iterator(HostOf("C:\\Windows\\system32")), fs::directory_iterator()), 1)
        << "nothing new beside it";
    if (!c.logged) {
      EXPECT_TRUE(fs::is_symlink(HostOf(kLog))) << "the folder's link stays";
      continue;
    }
    EXPECT_FALSE(fs::is_symlink(HostOf(kLog)));
    std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Tovan 2.50 setup");
    EXPECT_EQ(lines.back(), "Exit code: 1639");
  }
}

// The start: a running copy (1618), the all-users folders, the language given,
// the exit code without switches, and the boxes at the end of the program.
TEST_F(UnattendedTest, StartAndEnd) {
  ParseCommandLine("Setup.exe /S /LANG=cs /ALLUSERS", &switches);
  unsigned code = 0;
  try {
    ReadLanguageSetting();
    BeginSwitchedRun(true);
  } catch (const HostExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, kExitAlreadyRunning);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Instalátor aplikace Vimo 2.50",
                                                   "Příkazový řádek: Setup.exe /S /LANG=cs /ALLUSERS",
                                                   "Již běží jiná kopie instalátoru nebo aplikace.",
                                                   "Návratový kód: 1618"}));
  Restart();

  // /ALLUSERS and LocalSystem choose the common folders; /LANG the language and
  // no language page.
  ParseCommandLine("Setup.exe /S /LANG=cs /ALLUSERS", &switches);
  HostRegSetText(HKEY_LOCAL_MACHINE, kVersionKey, "SetupLang", "9");
  ReadLanguageSetting();
  EXPECT_EQ(czech, 1) << "the command line over the stored choice";
  EXPECT_EQ(FirstPage(), 1);
  CheckSwitches();
  EXPECT_EQ(allUsers, 1);
  EXPECT_FALSE(RunsAsLocalSystem());
  HostSetLocalSystem(true);
  EXPECT_TRUE(RunsAsLocalSystem());

  // Without a switch the program ends with 0 whatever it met, and logs nothing.
  Restart();
  ShowRunError("text", "Write Error", "D:\\Tovan\\A", ERROR_DISK_FULL);
  EXPECT_EQ(HostMessageBoxes().size(), 1u) << "a person sees the box";
  try {
    ExitProgram();
  } catch (const HostExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(Exists(kLog));

  // No memory: the box's text in the log, 1603, no box.
  Restart();
  ParseCommandLine("Setup.exe /S", &switches);
  OpenLog(Text::FromCString(kLog.c_str()));
  HostSetMessageBoxHook([](const HostMessageBox&) { ADD_FAILURE() << "a box in an unattended run"; });
  try {
    MemAlloc(0x7FFFFFF0);
  } catch (const HostExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, kExitFatal);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Message Memory Error: Insufficient memory, terminating. | answer: OK",
                                                   "Exit code: 1603"}));
}

}  // namespace
