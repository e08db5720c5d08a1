// The uninstall run on real files in a sandbox: what goes and what stays, the
// hand-over of Uninstal.exe to the cleanup program with its temporary name and
// patched areas, and the pruning of emptied folders.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/appstate.h"
#include "core/optional.h"
#include "core/exit.h"
#include "engine/install.h"
#include "engine/uninstall.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "hostwin/host_journal.h"
#include "hostwin/host_registry.h"
#include "tests/host/support/engine_fixture.h"

namespace {

class UninstallTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    files = {
        {0, "TOVAN.EXE", SampleBytes(3000, 1)},
        {0, "HELP\\TOVAN.HLP", SampleBytes(500, 2)},
        {1, "EXAMPLES\\DEMO\\A.KLI", SampleBytes(700, 3)},
        {1, "EXAMPLES\\DEMO\\B.KLI", SampleBytes(800, 4)},
        {1, "EXAMPLES\\C.KLI", SampleBytes(900, 5)},
        {3, "PICTURES\\SKY.BMP", SampleBytes(1000, 6)},
        {8, "SOURCES\\HERO\\FRAME1.BMP", SampleBytes(1200, 7)},
    };
    BuildSetup();
  }

  // An installation of groups 0, 1 and 3 made by the install run itself.
  void Install() {
    Select({0, 1, 3});
    RunInstall();
    ASSERT_EQ(Recorded().pages, std::vector<int>{5});
    Recorded() = RunRecord();
    freshInstall = 0;
  }

  void ExpectRunEnded() {
    EXPECT_EQ(Recorded().pages, std::vector<int>{6});
    EXPECT_EQ(Recorded().waitBegins, 1);
    EXPECT_EQ(Recorded().waitDepth, 0) << "the wait cursor is restored";
    EXPECT_EQ(freshInstall, 1);
    EXPECT_EQ(HostOpenFileCount(), pendingImage ? 1 : 0) << "no file open but the held cleanup program";
  }

  // The cleanup program as the run left it, and its name.
  Bytes Cleanup(const std::string& name) const { return Read("C:\\Temp\\" + name); }

  // The cleanup image with the uninstaller of dest and dest itself written into
  // its areas, as the run patches it.
  static Bytes Patched(const std::string& dest) {
    Bytes image = CleanupImage();
    std::string file = "D:\\Tovan\\Uninstal.exe";
    std::copy(file.begin(), file.end(), image.begin() + kCleanupFileArea);
    image[kCleanupFileArea + file.size()] = 0;  // the rest of the area keeps its markers
    std::copy(dest.begin(), dest.end(), image.begin() + kCleanupFolderArea);  // as held
    image[kCleanupFolderArea + dest.size()] = 0;
    return image;
  }

  HANDLE intruder = INVALID_HANDLE_VALUE;  // another program's handle on the cleanup program

  // An uninstaller started as Uninstal.exe of an installation of group 0: it
  // cannot delete its own file.
  void PlaceRunningUninstaller() {
    PlaceInstalled(kDest, {0});
    uninstallMode = 1;
    HostFaults().lockedPath = HostOf(PathOf("Uninstal.exe"));
  }
};

TEST_F(UninstallTest, KeepsChangedAndAddedFilesWithTheirFolders) {
  Install();
  SetLocalWriteTime(PathOf("EXAMPLES\\DEMO\\B.KLI"), kBuildTime + 5 * 10000000);  // saved by the user
  SetLocalWriteTime(PathOf("PICTURES\\SKY.BMP"), kBuildTime + kHour);             // daylight saving since
  SetReadOnly(PathOf("EXAMPLES\\C.KLI"), true);
  Write(PathOf("MYWORK\\GAME\\NOTES.TXT"), SampleBytes(20, 9));
  MakeFolder(PathOf("MYWORK\\EMPTY"));
  Write(PathOf("Tovan.ini"), SampleBytes(10, 1));
  Write(PathOf("Tovan.gid"), SampleBytes(10, 2));
  SetReadOnly(PathOf("Tovan.gid"), true);
  breakRequested = 1;

  RunUninstall();
  ExpectRunEnded();
  EXPECT_EQ(FilesBelow(kDest), (std::vector<std::string>{"EXAMPLES\\DEMO\\B.KLI", "MYWORK\\GAME\\NOTES.TXT"}));
  EXPECT_EQ(FoldersBelow(kDest),
            (std::vector<std::string>{"EXAMPLES", "EXAMPLES\\DEMO", "MYWORK", "MYWORK\\EMPTY", "MYWORK\\GAME"}))
      << "the package's emptied folders go; the user's stay, also an empty one";
  EXPECT_EQ(breakRequested, 0);
  EXPECT_TRUE(pendingProgram.Length() == 0) << "started from the menu: Uninstal.exe is deleted directly";
  EXPECT_FALSE(HostRegKeyExists(HKEY_LOCAL_MACHINE, kVersionKey)) << "the record is removed";
  EXPECT_FALSE(HostRegKeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry));
  EXPECT_TRUE(Exists("C:\\Users\\Jan\\Documents\\Tovan\\Tovan.ini")) << "the user's settings stay";

  // Every listed file of all nine groups counts, installed or not.
  std::vector<int> steps;
  for (int i = 1; i <= 7; i++) steps.push_back((i * 128 + 3) / 7);
  EXPECT_EQ(Recorded().positions, steps);
  EXPECT_TRUE(Recorded().fileNames.empty()) << "no file name is shown";
  EXPECT_TRUE(Recorded().statuses.empty()) << "no status text changes";
}

// The record goes before any package file: an uninstallation cut short leaves
// files behind, never a record of an installation whose files are gone.
TEST_F(UninstallTest, RemovesTheRecordBeforeAnyPackageFile) {
  Install();
  HostChangeJournal().clear();
  RunUninstall();
  ExpectRunEnded();
  const std::vector<std::string>& journal = HostChangeJournal();
  size_t lastRegistry = 0, firstPackageFile = journal.size();
  for (size_t i = 0; i < journal.size(); i++) {
    const std::string& change = journal[i];
    if (change.rfind("delete file ", 0) != 0 && change.rfind("remove folder ", 0) != 0) lastRegistry = i;
    for (const PackedFile& f : files)
      if (change == "delete file " + PathOf(f.name) && i < firstPackageFile) firstPackageFile = i;
  }
  ASSERT_LT(firstPackageFile, journal.size()) << "package files were deleted";
  EXPECT_LT(lastRegistry, firstPackageFile) << "the record's last change: " << journal[lastRegistry];
  EXPECT_TRUE(journal[lastRegistry].rfind("delete HKLM", 0) == 0) << journal[lastRegistry];
}

TEST_F(UninstallTest, MatchingRuleAndTheApplicationsOwnFiles) {
  struct Case {
    const char* what;
    std::function<void(UninstallTest&)> change;
    const char* stays;  // relative to the destination, or null
  } cases[] = {
      {"an hour before", [](UninstallTest& t) { t.SetLocalWriteTime(t.PathOf("TOVAN.EXE"), kBuildTime - kHour); },
       nullptr},
      {"59 minutes after",
       [](UninstallTest& t) { t.SetLocalWriteTime(t.PathOf("TOVAN.EXE"), kBuildTime + kHour / 60 * 59); },
       "TOVAN.EXE"},
      {"another size",
       [](UninstallTest& t) {
         t.Write(t.PathOf("TOVAN.EXE"), SampleBytes(3001, 1));
         t.SetLocalWriteTime(t.PathOf("TOVAN.EXE"), kBuildTime);
       },
       "TOVAN.EXE"},
      {"the file in use", [](UninstallTest& t) { HostFaults().lockedPath = t.HostOf(t.PathOf("TOVAN.EXE")); },
       "TOVAN.EXE"},
      {"read-only settings",
       [](UninstallTest& t) {
         t.Write(t.PathOf("Tovan.ini"), {1});
         t.SetReadOnly(t.PathOf("Tovan.ini"), true);
       },
       "Tovan.ini"},
  };
  // Found by GetFileAttributesExA, or on Windows 95 by FindFirstFileA: the same rule.
  for (bool windows95 : {false, true})
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(windows95 ? "Windows 95" : "GetFileAttributesExA");
    HostSetWindows95Kernel(windows95);
    LoadOptionalCalls();  // as start-up finds them
    std::filesystem::remove_all(HostOf(kDest));
    HostFaults() = HostFileFaults();
    Recorded() = RunRecord();
    PlaceInstalled(kDest, {0, 1, 3});
    c.change(*this);
    RunUninstall();
    ExpectRunEnded();
    std::vector<std::string> left;
    if (c.stays) left.push_back(c.stays);
    EXPECT_EQ(FilesBelow(kDest), left);
  }
}

// Started as Uninstal.exe, the program cannot delete its own file: the cleanup
// program gets the two paths and the first free temporary name.
TEST_F(UninstallTest, HandsUninstalExeOverToTheCleanupProgram) {
  struct Case {
    const char* dest;
    int taken;  // ~TEMP0.EXE ... ~TEMP<taken - 1>.EXE exist
    std::string name;
  } cases[] = {
      {"D:\\Tovan", 0, "~TEMP0.EXE"},
      {"D:\\Tovan\\", 5, "~TEMP5.EXE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(HostOf("C:\\Temp"));
    MakeFolder("C:\\Temp");
    for (int n = 0; n < c.taken; n++) Write("C:\\Temp\\~TEMP" + std::to_string(n) + ".EXE", {'x'});
    HostCloseAllFiles();
    Recorded() = RunRecord();
    pendingProgram = Text();
    pendingImage = nullptr;
    PlaceRunningUninstaller();
    destFolder = Text::FromCString(c.dest);
    RunUninstall();
    ExpectRunEnded();

    EXPECT_EQ(std::string(pendingProgram.Data()), "\"C:\\Temp\\" + c.name + "\"") << "quoted: the whole command line";
    EXPECT_EQ(std::string(pendingFolder.Data()), "C:\\Temp\\") << "it starts where it lies";
    EXPECT_EQ(Cleanup(c.name), Patched(c.dest));
    EXPECT_EQ(FilesBelow(kDest), std::vector<std::string>{"Uninstal.exe"}) << "left for the cleanup program";
    if (c.taken > 1) {
      EXPECT_EQ(Cleanup("~TEMP0.EXE"), Bytes{'x'}) << "names in use are left alone";
    }
  }
}

// Between the hand-over and the program's end, which may be minutes, another
// program of the user tries to change the waiting cleanup program, which will
// run as administrator: none of its attempts succeeds, and the program started
// at the end is the one the run wrote.
TEST_F(UninstallTest, TheWaitingCleanupProgramCannotBeChanged) {
  PlaceRunningUninstaller();
  RunUninstall();
  ASSERT_EQ(std::string(pendingProgram.Data()), "\"C:\\Temp\\~TEMP0.EXE\"");
  const char waiting[] = "C:\\Temp\\~TEMP0.EXE";
  const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  struct Attempt {
    const char* what;
    std::function<bool()> act;  // true when it succeeded
  } attempts[] = {
      {"open for writing",
       [&] {
         HANDLE file = CreateFileA(waiting, GENERIC_WRITE, all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         if (file == INVALID_HANDLE_VALUE) return false;
         CloseHandle(file);
         return true;
       }},
      {"rename", [&] { return MoveFileA(waiting, "C:\\Temp\\setup-helper.exe") != 0; }},
      {"delete", [&] { return DeleteFileA(waiting) != 0; }},
  };
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(a.what);
    EXPECT_FALSE(a.act());
    EXPECT_EQ(GetLastError(), 32u) << "ERROR_SHARING_VIOLATION";
  }
  HANDLE reader = CreateFileA(waiting, GENERIC_READ, all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "reading is shared";
  CloseHandle(reader);
  EXPECT_EQ(Cleanup("~TEMP0.EXE"), Patched(kDest));

  HostSetExitHook([&](unsigned) {
    EXPECT_EQ(HostStartedPrograms().size(), 1u);
    EXPECT_EQ(HostOpenFileCount(), 0) << "let go once it has been started";
  });
  EXPECT_THROW(ExitProgram(), HostExit);
  ResetProgramState();  // the global texts must not outlive the heap ExitProgram destroyed
}

// A name that another program takes after the run found it free (a file, a
// link to a system file, a link that leads nowhere yet) is passed over: the run
// writes through nothing that stands at it, and takes the next number.
TEST_F(UninstallTest, ANameTakenAfterTheLookIsNotWrittenThrough) {
  const std::string system = "C:\\Windows\\system32\\";
  Write(system + "important.dll", SampleBytes(100, 9));
  struct Case {
    const char* what;
    std::function<void(UninstallTest&)> take;
  } cases[] = {
      {"a file", [](UninstallTest& t) { t.Write("C:\\Temp\\~TEMP0.EXE", {'x'}); }},
      {"a link to a system file",
       [&](UninstallTest& t) {
         std::filesystem::create_symlink(t.HostOf(system + "important.dll"), t.HostOf("C:\\Temp\\~TEMP0.EXE"));
       }},
      {"a link that leads nowhere yet",
       [&](UninstallTest& t) {
         std::filesystem::create_symlink(t.HostOf(system + "planted.dll"), t.HostOf("C:\\Temp\\~TEMP0.EXE"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(HostOf("C:\\Temp"));
    MakeFolder("C:\\Temp");
    HostCloseAllFiles();
    Recorded() = RunRecord();
    pendingProgram = Text();
    pendingImage = nullptr;
    PlaceRunningUninstaller();
    bool taken = false;
    HostFaults().beforeCreate = [&](const std::string& path) {
      if (path == HostOf("C:\\Temp\\~TEMP0.EXE") && !taken) {
        taken = true;
        c.take(*this);
      }
    };
    RunUninstall();
    ExpectRunEnded();
    EXPECT_TRUE(taken);
    EXPECT_EQ(std::string(pendingProgram.Data()), "\"C:\\Temp\\~TEMP1.EXE\"");
    EXPECT_EQ(Cleanup("~TEMP1.EXE"), Patched(kDest));
    EXPECT_EQ(Read(system + "important.dll"), SampleBytes(100, 9));
    EXPECT_FALSE(Exists(system + "planted.dll"));
    EXPECT_TRUE(std::filesystem::is_symlink(HostOf("C:\\Temp\\~TEMP0.EXE")) ||
                Read("C:\\Temp\\~TEMP0.EXE") == Bytes{'x'});
  }
}

TEST_F(UninstallTest, NoCleanupProgramWhenItCannotDoItsWork) {
  const std::string first = "C:\\Temp\\~TEMP0.EXE";
  // A program of the user acts on the run's copy right after it was written,
  // before the run looks at it again (the run's second CreateFileA on it).
  auto afterTheWrite = [&](std::function<void(UninstallTest&)> act) {
    return [=](UninstallTest& t) {
      int creates = 0;
      HostFaults().beforeCreate = [=, &t](const std::string& path) mutable {
        if (path == t.HostOf(first) && ++creates == 2) act(t);
      };
    };
  };
  struct Case {
    const char* what;
    int uninstallMode;
    bool locked;
    std::function<void(UninstallTest&)> arrange;
    bool uninstallerStays;
  } cases[] = {
      {"started from the menu", 0, false, [](UninstallTest&) {}, false},
      {"started from the menu, Uninstal.exe in use", 0, true, [](UninstallTest&) {}, true},
      {"an uninstaller elsewhere deletes the one here", 1, false, [](UninstallTest&) {}, false},
      {"no temporary folder to write to", 1, true,
       [](UninstallTest& t) { std::filesystem::remove_all(t.HostOf("C:\\Temp")); }, true},
      {"the disk fills", 1, true, [](UninstallTest&) { HostFaults().shortWrite = 1; }, true},
      {"no cleanup resource", 1, true, [](UninstallTest&) { HostClearResources(); }, true},
      {"every name taken", 1, true,
       [](UninstallTest& t) {
         for (int n = 0; n <= 999; n++) t.Write("C:\\Temp\\~TEMP" + std::to_string(n) + ".EXE", {'x'});
       },
       true},
      {"the copy changed before its check", 1, true,
       afterTheWrite([first](UninstallTest& t) { t.Write(first, SampleBytes(100, 3)); }), true},
      {"the copy replaced by a link to a copy of it, whose name could go while the copy is held", 1, true,
       afterTheWrite([first](UninstallTest& t) {
         t.Write("C:\\Users\\Jan\\mine.exe", t.Read(first));
         std::filesystem::remove(t.HostOf(first));
         std::filesystem::create_symlink(t.HostOf("C:\\Users\\Jan\\mine.exe"), t.HostOf(first));
       }),
       true},
      {"the copy held open for writing by another program", 1, true, afterTheWrite([first](UninstallTest& t) {
         t.intruder = CreateFileA(first.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         EXPECT_NE(t.intruder, INVALID_HANDLE_VALUE);
       }),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(HostOf("C:\\Temp"));
    MakeFolder("C:\\Temp");
    HostRegisterResource(582, "EXE", CleanupImage());
    HostFaults() = HostFileFaults();
    HostCloseAllFiles();
    Recorded() = RunRecord();
    pendingProgram = Text();
    pendingImage = nullptr;
    PlaceInstalled(kDest, {0});
    uninstallMode = c.uninstallMode;
    if (c.locked) HostFaults().lockedPath = HostOf(PathOf("Uninstal.exe"));
    c.arrange(*this);
    std::vector<std::string> before = Exists("C:\\Temp") ? FilesBelow("C:\\Temp") : std::vector<std::string>();
    RunUninstall();
    if (intruder != INVALID_HANDLE_VALUE) {
      CloseHandle(intruder);
      intruder = INVALID_HANDLE_VALUE;
    }
    ExpectRunEnded();
    EXPECT_EQ(pendingProgram.Length(), 0);
    EXPECT_EQ(pendingImage, nullptr);
    if (Exists("C:\\Temp")) {
      EXPECT_EQ(FilesBelow("C:\\Temp"), before) << "nothing half written or changed is left";
      if (!before.empty()) {
        EXPECT_EQ(Cleanup("~TEMP999.EXE"), Bytes{'x'}) << "nothing is written through";
      }
    }
    EXPECT_EQ(Exists(kDest), c.uninstallerStays) << "pruning takes the emptied destination folder";
  }
}

// The cleanup program's areas hold 512 bytes with the NUL: a longer path would
// run into what follows, so no cleanup program is written.
TEST_F(UninstallTest, DestinationTooLongForTheCleanupArea) {
  for (size_t length : {511u, 512u}) {
    SCOPED_TRACE(length);
    std::string dest = "D:\\";
    while (dest.size() + 1 + 12 < length) dest += dest.size() % 100 == 99 ? '\\' : 'a';
    ASSERT_EQ((dest + "\\Uninstal.exe").size(), length);
    std::filesystem::remove_all(HostOf("C:\\Temp"));
    MakeFolder("C:\\Temp");
    HostCloseAllFiles();
    pendingProgram = Text();
    pendingImage = nullptr;
    Recorded() = RunRecord();
    destFolder = Text::FromCString(dest.c_str());
    uninstallMode = 1;  // Uninstal.exe is not there: its deletion fails
    RunUninstall();
    ExpectRunEnded();
    if (length == 511) {
      ASSERT_EQ(std::string(pendingProgram.Data()), "\"C:\\Temp\\~TEMP0.EXE\"");
      Bytes image = Cleanup("~TEMP0.EXE");
      EXPECT_EQ(image.size(), CleanupImage().size());
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[kCleanupFileArea])), dest + "\\Uninstal.exe");
    } else {
      EXPECT_EQ(pendingProgram.Length(), 0);
      EXPECT_TRUE(FilesBelow("C:\\Temp").empty());
    }
  }
}

// A temporary folder path longer than its 200-byte buffer counts as none: the
// name is formed from an empty folder text, the root of the current drive.
TEST_F(UninstallTest, TemporaryPathTooLongForItsBuffer) {
  std::string temp = "C:\\" + std::string(196, 't') + "\\";
  ASSERT_EQ(temp.size(), 200u);
  MakeFolder(temp);
  HostSetTempPath(temp);
  PlaceInstalled(kDest, {0});
  uninstallMode = 1;
  HostFaults().lockedPath = HostOf(PathOf("Uninstal.exe"));
  RunUninstall();
  ExpectRunEnded();
  EXPECT_EQ(std::string(pendingProgram.Data()), "\"\\~TEMP0.EXE\"");
  EXPECT_TRUE(Exists("C:\\~TEMP0.EXE"));
  EXPECT_TRUE(FilesBelow(temp).empty());
}

// Only the folders on the listed files' paths go, deepest first, then the
// destination folder when empty. A destination that is a drive's root or another
// program's folder keeps everything else: other programs' empty folders, the
// user's empty folders among the package's, a junction where a package folder was.
TEST_F(UninstallTest, PruneRemovesOnlyTheInstallationsFolders) {
  struct Case {
    const char* dest;
    std::vector<std::string> others;  // empty folders that are not the package's
  } cases[] = {
      {"C:\\", {"C:\\Common Files\\Microsoft Shared\\TextConv", "C:\\Other\\plugins", "C:\\Other\\cache\\empty"}},
      {"D:\\Programs", {"D:\\Programs\\Other\\plugins", "D:\\Programs\\Other\\cache\\empty", "D:\\Programs\\Empty"}},
      {"D:\\Tovan\\", {"D:\\Tovan\\EXAMPLES\\MINE", "D:\\Tovan\\PICTURES\\SKY.BMP.OLD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dest);
    std::filesystem::remove_all(HostOf("D:\\"));
    MakeFolder("D:\\");
    MakeFolder("D:\\Outside\\HERO");
    Recorded() = RunRecord();
    for (const std::string& other : c.others) MakeFolder(other);
    std::string dest = c.dest;
    if (dest.back() == '\\') dest.pop_back();
    std::vector<std::string> before = FoldersBelow(c.dest);
    PlaceInstalled(dest, {0, 1, 3});
    // The user linked the (never installed) sprite sources' folder elsewhere.
    std::filesystem::create_directory_symlink(HostOf("D:\\Outside"), HostOf(dest + "\\SOURCES"));
    destFolder = Text::FromCString(c.dest);
    RunUninstall();
    ExpectRunEnded();
    std::vector<std::string> after = FoldersBelow(c.dest);
    EXPECT_EQ(after, before) << "the package's folders HELP, EXAMPLES\\DEMO, PICTURES are gone, nothing else";
    EXPECT_TRUE(std::filesystem::is_symlink(HostOf(dest + "\\SOURCES"))) << "a junction is no folder of ours";
    EXPECT_TRUE(Exists("D:\\Outside\\HERO")) << "nor is what lies behind it";
    EXPECT_TRUE(Exists(c.dest)) << "the destination holds other folders";
  }
  // Emptied of the package's files, the destination folder goes with them.
  std::filesystem::remove_all(HostOf("D:\\Tovan"));
  PlaceInstalled(kDest, {0, 1, 3, 8});
  MakeFolder(PathOf("EXAMPLES\\DEMO\\EMPTIED"));  // not listed, but empty: stays, and the folders above it
  RunUninstall();
  EXPECT_EQ(FoldersBelow(kDest), (std::vector<std::string>{"EXAMPLES", "EXAMPLES\\DEMO", "EXAMPLES\\DEMO\\EMPTIED"}));
  std::filesystem::remove(HostOf(PathOf("EXAMPLES\\DEMO\\EMPTIED")));
  PruneEmptyFolders(destFolder);
  EXPECT_FALSE(Exists(kDest)) << "the folder itself goes once empty";
}

}  // namespace
