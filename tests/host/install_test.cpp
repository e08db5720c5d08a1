// The install run on real files in a sandbox: fresh installations, change mode
// with its removal rule, the failures with their boxes and what each leaves, the
// break question, the uninstaller image, folder creation and the progress bar.
// Literals are code page 1250, like the program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>

#include "core/appstate.h"
#include "core/memory_internal.h"
#include "engine/install.h"
#include "engine/runs.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "hostwin/host_memory.h"
#include "hostwin/host_registry.h"
#include "hostwin/host_shell.h"
#include "package/package.h"
#include "tests/host/support/engine_fixture.h"
#include "tests/host/support/xcd_streams.h"

namespace {

const std::string kCreateErrorEnglish1 = "Error - could not create destination file\n\n";
const std::string kCreateErrorEnglish2 =
    "\n\nInstallation can't continue and will be interrupted. It can be caused by:\n"
    "   - overwriten destination EXE program is running\n"
    "   - overwriten destination file is opened by some other program\n"
    "   - wrongly entered destination folder (e.g. invalid disk)\n"
    "   - destination disk is full or it is write protected";
const std::string kCreateErrorCzech1 = "Chyba - nelze vytvořit cílový soubor\n\n";
const std::string kCreateErrorCzech2 =
    "\n\nInstalace nemůže dále pokračovat a bude přerušena. Důvodem může být:\n"
    "   - přepisovaný cílový program EXE je spuštěn\n"
    "   - přepisovaný cílový soubor je otevřen některým programem\n"
    "   - chybné zadání cílové složky (např. neexistující disk)\n"
    "   - plný cílový disk nebo zákaz zápisu na disk";
const std::string kWriteErrorEnglish1 = "Error writing destination file\n\n";
const std::string kWriteErrorEnglish2 =
    "\n\nDestination disk is maybe full.\nInstallation can't continue and will be interrupted.";
const std::string kWriteErrorCzech1 = "Chyba zápisu do cílového souboru\n\n";
const std::string kWriteErrorCzech2 = "\n\nCílový disk je zřejmě plný.\nInstalace nemůže dále pokračovat a bude přerušena.";
const std::string kDamagedEnglish1 = "Installation error of the file\n\n";
const std::string kDamagedEnglish2 =
    "\n\nInstallation program TOVAN250.EXE is damaged.\nInstallation can't continue and will be interrupted.";
const std::string kDamagedCzech1 = "Chyba instalace souboru\n\n";
const std::string kDamagedCzech2 =
    "\n\nInstalační program TOVAN250.EXE je poškozen.\nInstalace nemůže dále pokračovat a bude přerušena.";

std::string ReadErrorText(const std::string& file) {
  return "Error reading installation data from file " + file +
         ".\nIf installation CD-ROM was removed from the drive,\ninsert it back. Otherwise the installation "
         "file\nis maybe damaged.";
}

class InstallTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Group 0 needs a refill inside TOVAN.EXE; group 3 several.
    files = {
        {0, "README.TXT", SampleBytes(300, 1)},
        {0, "TOVAN.EXE", SampleBytes(40000, 2)},
        {0, "EMPTY.DAT", {}},
        {1, "EXAMPLES\\DEMO\\A.KLI", SampleBytes(5000, 3)},
        {1, "EXAMPLES\\B.KLI", SampleBytes(700, 4)},
        {2, "ITEMS\\ICON1.ICO", SampleBytes(2000, 5)},
        {3, "PICTURES\\SKY.BMP", SampleBytes(90000, 6)},
        {3, "PICTURES\\SEA.BMP", SampleBytes(1500, 7)},
        {4, "SPRITES\\HERO.SPR", SampleBytes(800, 8)},
        {5, "SOUNDS\\BELL.WAV", SampleBytes(900, 9)},
        {6, "MUSIC\\SONG.MID", SampleBytes(600, 10)},
        {7, "LIBS\\OTHER.LIB", SampleBytes(400, 11)},
        {8, "SOURCES\\HERO\\FRAME1.BMP", SampleBytes(1200, 12)},
    };
  }

  void Run() {
    heapBlocks = HostHeapBlockCount(MemHeapHandle());
    RunInstall();
  }

  // What every ending shares: one page, the setup file closed, both decoder
  // buffers back.
  void ExpectEnded(int page) {
    EXPECT_EQ(Recorded().pages, std::vector<int>{page});
    EXPECT_EQ(HostOpenFileCount(), 0) << "the setup file and every output file are closed";
    EXPECT_EQ(HostHeapBlockCount(MemHeapHandle()), heapBlocks) << "the decoder buffers are returned";
  }

  void ExpectInstalled(const PackedFile& f) {
    std::string path = std::string(kDest) + "\\" + f.name;
    EXPECT_EQ(Read(path), f.bytes) << path;
    EXPECT_EQ(LocalWriteTime(path), kBuildTime) << path;
  }

  // The next case of a table starts from an empty destination and registry.
  void NextCase() {
    std::filesystem::remove_all(HostOf(kDest));
    HostResetRegistry();
    HostMessageBoxes().clear();
    HostFaults() = HostFileFaults();
    Recorded() = RunRecord();
  }

  void ExpectNoRecord() {
    EXPECT_FALSE(RegHas(kVersionKey, "Path"));
    EXPECT_FALSE(RegHas(kProductKey, "LastPath"));
  }

  void ExpectProgressEndsAt128() {
    const std::vector<int>& p = Recorded().positions;
    ASSERT_FALSE(p.empty());
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end())) << "the bar only moves forward";
    EXPECT_EQ(p.back(), 128);
    EXPECT_EQ(std::count(p.begin(), p.end(), 128), 1) << "128 comes with the last byte";
  }

  size_t heapBlocks = 0;
};

TEST_F(InstallTest, FreshInstallationOfAllGroups) {
  BuildSetup();
  Run();
  ExpectEnded(5);
  for (const PackedFile& f : files) ExpectInstalled(f);
  EXPECT_EQ(Read(PathOf("Uninstal.exe")), UninstallerImage(setupBytes, fixture));
  EXPECT_EQ(LocalWriteTime(PathOf("Uninstal.exe")), kBuildTime);
  EXPECT_EQ(FilesBelow(kDest).size(), files.size() + 1) << "nothing else";

  std::vector<std::string> shown;
  for (const PackedFile& f : files) shown.push_back(PathOf(f.name));
  shown.push_back("");  // cleared after the last group
  EXPECT_EQ(Recorded().fileNames, shown);
  EXPECT_TRUE(Recorded().statuses.empty()) << "a first installation keeps the page's status line";
  ExpectProgressEndsAt128();
  EXPECT_TRUE(HostMessageBoxes().empty());
  EXPECT_EQ(Reg(kVersionKey, "Path"), kDest) << "RecordInstallation ran";
  for (int g = 0; g < 9; g++) EXPECT_EQ(Reg(kVersionKey, "Group" + std::to_string(g)), "1");
}

TEST_F(InstallTest, FreshInstallationOfSomeGroups) {
  BuildSetup();
  for (std::vector<int> groups : {std::vector<int>{0}, {1, 3}, {8}, {2, 4, 5, 6, 7}}) {
    SCOPED_TRACE(::testing::PrintToString(groups));
    std::filesystem::remove_all(HostOf(kDest));
    HostResetShell();
    Recorded().pages.clear();
    Recorded().positions.clear();
    Select(groups);
    Run();
    ExpectEnded(5);
    std::vector<std::string> expected = {"Uninstal.exe"};
    for (const PackedFile& f : files)
      if (std::count(groups.begin(), groups.end(), f.group)) {
        ExpectInstalled(f);
        expected.push_back(f.name);
      }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesBelow(kDest), expected);
    ExpectProgressEndsAt128();
    for (int g = 0; g < 9; g++)
      EXPECT_EQ(Reg(kVersionKey, "Group" + std::to_string(g)), std::count(groups.begin(), groups.end(), g) ? "1" : "0");
  }
}

TEST_F(InstallTest, ChangeModeRemovesDeselectedAndAddsSelectedGroups) {
  struct Case {
    const char* what;
    std::vector<int> installed, selected;
    std::vector<std::string> statuses;
    bool unpacks;
  } cases[] = {
      {"only removes", {0, 1, 2}, {0, 2}, {"Proceeding uninstallation of the Tovan application parts ...",
                                           "Proceeding add-installation of the Tovan application parts ..."}, false},
      {"only adds", {0}, {0, 3}, {"Proceeding add-installation of the Tovan application parts ..."}, true},
      {"both", {0, 1}, {0, 2}, {"Proceeding uninstallation of the Tovan application parts ...",
                                "Proceeding add-installation of the Tovan application parts ..."}, true},
  };
  BuildSetup();
  Bytes oldUninstaller = SampleBytes(100, 99);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NextCase();
    PlaceInstalled(kDest, c.installed);
    Write(PathOf("Uninstal.exe"), oldUninstaller);
    HostRegSetText(HKEY_LOCAL_MACHINE, kVersionKey, "User", "C:\\Old user folder");
    HostRegSetValue(HKEY_LOCAL_MACHINE, kUninstallEntry, "EstimatedSize", REG_DWORD, {1, 2, 3, 4});
    Select(c.selected);
    if (!c.unpacks) ownPath = Text::FromCString("C:\\Setup\\Missing.exe");  // never opened
    Run();
    ownPath = Text::FromCString("C:\\Setup\\Setup.exe");

    ExpectEnded(5);
    EXPECT_EQ(Recorded().statuses, c.statuses);
    std::vector<std::string> expected = {"Uninstal.exe"};
    for (const PackedFile& f : files)
      if (std::count(c.selected.begin(), c.selected.end(), f.group)) {
        ExpectInstalled(f);
        expected.push_back(f.name);
      }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesBelow(kDest), expected) << "the removed groups' files and emptied folders are gone";
    EXPECT_EQ(Read(PathOf("Uninstal.exe")), oldUninstaller) << "change mode leaves the uninstaller alone";
    EXPECT_TRUE(HostMessageBoxes().empty());
    for (int g = 0; g < 9; g++) {
      bool removed = std::count(c.installed.begin(), c.installed.end(), g) &&
                     !std::count(c.selected.begin(), c.selected.end(), g);
      if (removed) {
        EXPECT_EQ(Reg(kVersionKey, "Group" + std::to_string(g)), "0") << g;
      }
      EXPECT_EQ(currentGroups[g].installed != 0, std::count(c.installed.begin(), c.installed.end(), g) && !removed)
          << "group " << g;
    }
    // RecordInstallation runs only when something was unpacked, and then leaves
    // what the first installation recorded.
    EXPECT_EQ(RegHas(kProductKey, "LastPath"), c.unpacks);
    EXPECT_EQ(Reg(kVersionKey, "User"), "C:\\Old user folder");
    EXPECT_TRUE(HostShellCalls().empty());
    // Apps & features shows the size of the groups installed now, also after a
    // change that only removes.
    int64_t kb = 0;
    for (int g : c.selected) kb += packageHeader.groups[g].sizeKB;
    EXPECT_EQ(RegDword(kUninstallEntry, "EstimatedSize"), kb);
  }
}

// A removed group's files go only when they are still as installed.
TEST_F(InstallTest, RemovalPassDeletesOnlyUnchangedFiles) {
  struct Case {
    const char* name;
    std::function<void(InstallTest&, const std::string&)> change;
    bool removed;
  } cases[] = {
      {"UNCHANGED.DAT", [](InstallTest&, const std::string&) {}, true},
      {"PLUS1H.DAT", [](InstallTest& t, const std::string& p) { t.SetLocalWriteTime(p, kBuildTime + kHour); }, true},
      {"MINUS1H.DAT", [](InstallTest& t, const std::string& p) { t.SetLocalWriteTime(p, kBuildTime - kHour); }, true},
      {"PLUS59M.DAT",
       [](InstallTest& t, const std::string& p) { t.SetLocalWriteTime(p, kBuildTime + kHour / 60 * 59); }, false},
      {"MINUS2H.DAT",
       [](InstallTest& t, const std::string& p) { t.SetLocalWriteTime(p, kBuildTime - 2 * kHour); }, false},
      {"PLUS1S.DAT", [](InstallTest& t, const std::string& p) { t.SetLocalWriteTime(p, kBuildTime + 10000000); },
       false},
      {"LONGER.DAT",
       [](InstallTest& t, const std::string& p) {
         t.Write(p, SampleBytes(1001, 0));
         t.SetLocalWriteTime(p, kBuildTime);
       },
       false},
      {"READONLY.DAT", [](InstallTest& t, const std::string& p) { t.SetReadOnly(p, true); }, true},
      {"MISSING.DAT", [](InstallTest& t, const std::string& p) { std::filesystem::remove(t.HostOf(p)); }, true},
  };
  files.clear();
  files.push_back({0, "KEEP.DAT", SampleBytes(10, 0)});
  for (const Case& c : cases) files.push_back({1, std::string("R\\") + c.name, SampleBytes(1000, 0)});
  BuildSetup();
  // Found by GetFileAttributesExA, or on Windows 95 by FindFirstFileA: the same rule.
  for (bool windows95 : {false, true})
  for (bool oneKept : {true, false}) {
    SCOPED_TRACE(oneKept ? "a changed file keeps its folder" : "the emptied folder goes");
    SCOPED_TRACE(windows95 ? "Windows 95" : "GetFileAttributesExA");
    HostSetWindows95Kernel(windows95);
    std::filesystem::remove_all(HostOf(kDest));
    Recorded() = RunRecord();
    PlaceInstalled(kDest, {0, 1});
    std::vector<std::string> shown;
    for (const Case& c : cases) {
      std::string path = PathOf(std::string("R\\") + c.name);
      if (oneKept || c.removed) c.change(*this, path);
      if (std::string(c.name) != "MISSING.DAT") shown.push_back(path);
    }
    Select({0});
    Run();
    ExpectEnded(5);
    for (const Case& c : cases)
      EXPECT_EQ(Exists(PathOf(std::string("R\\") + c.name)), oneKept && !c.removed) << c.name;
    EXPECT_EQ(Exists(PathOf("R")), oneKept);
    EXPECT_TRUE(Exists(kDest)) << "the destination folder stays";
    EXPECT_EQ(Recorded().fileNames, shown) << "the file-name line shows every file found";
    std::vector<int> steps;
    for (size_t i = 1; i <= std::size(cases); i++) steps.push_back(static_cast<int>((i * 128 + 4) / 9));
    EXPECT_EQ(Recorded().positions, steps) << "the bar moves once per listed file, found or not";
  }
}

TEST_F(InstallTest, RemovalKeepsTheDestinationFolderWrittenWithABackslash) {
  files = {{1, "ONLY.DAT", SampleBytes(50, 0)}, {1, "SUB\\DEEP\\X.DAT", SampleBytes(50, 1)}};
  BuildSetup();
  PlaceInstalled(kDest, {1});
  std::filesystem::remove(HostOf(PathOf("Uninstal.exe")));
  destFolder = Text::FromCString("D:\\Tovan\\");
  HostRegSetText(HKEY_LOCAL_MACHINE, kVersionKey, "Path", "D:\\Tovan\\");  // recorded as typed
  Select({});
  Run();
  ExpectEnded(5);
  EXPECT_TRUE(Exists(kDest)) << "emptied, and still there";
  EXPECT_TRUE(FoldersBelow(kDest).empty());
  EXPECT_EQ(Recorded().fileNames, (std::vector<std::string>{"D:\\Tovan\\ONLY.DAT", "D:\\Tovan\\SUB\\DEEP\\X.DAT"}));
}

// The walk up from a removed file stops at the destination folder, also at a
// drive's root: the empty folders of other programs and of the user stay.
TEST_F(InstallTest, RemovalInADriveRootTouchesOnlyTheEmptiedFolders) {
  BuildSetup();
  for (const char* other : {"C:\\Common Files\\Shared\\TextConv", "C:\\Other\\plugins", "C:\\Other\\cache\\empty",
                            "C:\\EXAMPLES\\MINE"})
    MakeFolder(other);
  std::vector<std::string> before = FoldersBelow("C:\\");
  PlaceInstalled("C:\\", {0, 1});
  destFolder = Text::FromCString("C:\\");
  Select({0});
  Run();
  ExpectEnded(5);
  EXPECT_FALSE(Exists("C:\\EXAMPLES\\B.KLI"));
  EXPECT_EQ(FoldersBelow("C:\\"), before) << "EXAMPLES\\DEMO emptied and gone; EXAMPLES holds the user's folder";
}

// The destination field may say anything in change mode: the run removes and
// adds where the product is installed, and the record keeps that folder.
TEST_F(InstallTest, ChangeWorksInTheInstalledFolderWhateverTheFieldSays) {
  BuildSetup();
  PlaceInstalled(kDest, {0, 1});
  destFolder = Text::FromCString("C:\\Elsewhere");
  Select({0, 2});
  Run();
  ExpectEnded(5);
  EXPECT_FALSE(Exists(PathOf("EXAMPLES"))) << "group 1 is removed where it was installed";
  ExpectInstalled(files[5]);
  ExpectInstalled(files[0]);
  EXPECT_FALSE(Exists("C:\\Elsewhere"));
  EXPECT_EQ(Reg(kVersionKey, "Path"), kDest);
  EXPECT_EQ(Reg(kProductKey, "LastPath"), kDest);
  EXPECT_EQ(Reg(kVersionKey, "Group1"), "0");
  EXPECT_EQ(Reg(kVersionKey, "Group2"), "1");
}

// What the removal pass did lasts: a run that ends early afterwards leaves the
// removed group recorded as not installed.
TEST_F(InstallTest, RemovedGroupsStayRemovedWhenTheRunEndsEarly) {
  struct Case {
    const char* what;
    std::function<void(InstallTest&)> arrange;
    std::vector<std::string> captions;  // of the boxes that ended the run
  } cases[] = {
      {"the new group's file cannot be created",
       [](InstallTest& t) { t.MakeFolder(t.PathOf("ITEMS\\ICON1.ICO")); },  // a folder in its way
       {"Write Error"}},
      {"the user breaks off after the first new file",
       [](InstallTest&) {
         HostSetPumpHook([] { breakRequested = 1; });
         HostScriptMessageBoxes({IDYES});
       },
       {"Installation Break"}},
      {"the setup file cannot be opened",
       [](InstallTest&) {
         ownPath = Text::FromCString("C:\\Setup\\Missing.exe");
         HostScriptMessageBoxes({IDCANCEL, IDCANCEL});
       },
       {"Error Reading Installation Data", "Error Reading Installation Data"}},
  };
  BuildSetup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NextCase();
    PlaceInstalled(kDest, {0, 1, 3});
    HostRegSetValue(HKEY_LOCAL_MACHINE, kUninstallEntry, "EstimatedSize", REG_DWORD, {1, 2, 3, 4});
    Select({0, 2, 3});
    c.arrange(*this);
    Run();
    HostSetPumpHook(nullptr);
    ownPath = Text::FromCString("C:\\Setup\\Setup.exe");
    ExpectEnded(2);
    std::vector<std::string> captions;
    for (const HostMessageBox& box : HostMessageBoxes()) captions.push_back(box.caption);
    EXPECT_EQ(captions, c.captions) << "the run ended early";
    EXPECT_EQ(RegDword(kUninstallEntry, "EstimatedSize"), packageHeader.groups[0].sizeKB + packageHeader.groups[3].sizeKB)
        << "the size of the groups installed after the removal pass";
    for (const PackedFile& f : files)
      if (f.group == 0 || f.group == 3) ExpectInstalled(f);
    EXPECT_FALSE(Exists(PathOf("EXAMPLES")));
    EXPECT_EQ(Reg(kVersionKey, "Group1"), "0");
    EXPECT_EQ(currentGroups[1].installed, 0);
    EXPECT_EQ(Reg(kVersionKey, "Group2"), "0") << "the new group was not installed";
    EXPECT_EQ(currentGroups[2].installed, 0);
    for (int g : {0, 3}) {
      EXPECT_EQ(Reg(kVersionKey, "Group" + std::to_string(g)), "1");
      EXPECT_EQ(currentGroups[g].installed, 1);
    }
  }
}

TEST_F(InstallTest, ReadOnlyFileInTheWayIsOverwritten) {
  BuildSetup();
  Write(PathOf("README.TXT"), SampleBytes(5, 0));
  SetReadOnly(PathOf("README.TXT"), true);
  Select({0});
  Run();
  ExpectEnded(5);
  ExpectInstalled(files[0]);
  EXPECT_FALSE(IsReadOnly(PathOf("README.TXT")));
}

TEST_F(InstallTest, MissingDestinationDriveEndsAtTheFirstFile) {
  BuildSetup();
  destFolder = Text::FromCString("Q:\\Tovan");
  Run();
  ExpectEnded(2);
  ASSERT_EQ(HostMessageBoxes().size(), 1u) << "the uninstaller image fails without a box";
  const HostMessageBox& box = HostMessageBoxes()[0];
  EXPECT_EQ(box.text, kCreateErrorEnglish1 + "Q:\\Tovan\\README.TXT" + kCreateErrorEnglish2);
  EXPECT_EQ(box.caption, "Write Error");
  EXPECT_EQ(box.style, static_cast<unsigned>(MB_ICONERROR | MB_OK));
  EXPECT_EQ(box.owner, mainWindow);
  ExpectNoRecord();
}

enum { kGone, kFolder, kInUse };

// A failure in the middle of group 3: its box, the file in progress gone, every
// earlier file kept, the selection page, no record.
TEST_F(InstallTest, FailuresMidGroupKeepEarlierFiles) {
  struct Case {
    const char* what;
    int czech;
    std::function<void(InstallTest&)> arrange;  // before the run
    bool shortWrite;                             // when the run reaches SEA.BMP
    std::string text;
    const char* caption;
    int left;  // what stands at the file's path afterwards: kGone, kFolder, kInUse
  } cases[] = {
      {"short write", 0, [](InstallTest&) {}, true,
       kWriteErrorEnglish1 + "D:\\Tovan\\PICTURES\\SEA.BMP" + kWriteErrorEnglish2, "Write Error", kGone},
      {"short write, Czech", 1, [](InstallTest&) {}, true,
       kWriteErrorCzech1 + "D:\\Tovan\\PICTURES\\SEA.BMP" + kWriteErrorCzech2, "Chyba zápisu", kGone},
      {"a folder in the way", 0, [](InstallTest& t) { t.MakeFolder("D:\\Tovan\\PICTURES\\SEA.BMP\\X"); }, false,
       kCreateErrorEnglish1 + "D:\\Tovan\\PICTURES\\SEA.BMP" + kCreateErrorEnglish2, "Write Error", kFolder},
      {"the file in use, Czech", 1,
       [](InstallTest& t) {
         t.Write("D:\\Tovan\\PICTURES\\SEA.BMP", SampleBytes(3, 3));
         HostFaults().lockedPath = t.HostOf("D:\\Tovan\\PICTURES\\SEA.BMP");
       },
       false, kCreateErrorCzech1 + "D:\\Tovan\\PICTURES\\SEA.BMP" + kCreateErrorCzech2, "Chyba zápisu", kInUse},
  };
  BuildSetup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NextCase();
    czech = c.czech;
    c.arrange(*this);
    bool shortWrite = c.shortWrite;
    Recorded().onFileName = [shortWrite](const std::string& name) {
      if (shortWrite && name == "D:\\Tovan\\PICTURES\\SEA.BMP") HostFaults().shortWrite = 1;
    };
    Run();
    ExpectEnded(2);
    ASSERT_EQ(HostMessageBoxes().size(), 1u);
    EXPECT_EQ(HostMessageBoxes()[0].text, c.text);
    EXPECT_EQ(HostMessageBoxes()[0].caption, c.caption);
    EXPECT_EQ(HostMessageBoxes()[0].style, static_cast<unsigned>(MB_ICONERROR | MB_OK));
    for (const PackedFile& f : files)
      if (f.group < 3 || f.name == "PICTURES\\SKY.BMP") ExpectInstalled(f);
    EXPECT_EQ(Exists(PathOf("PICTURES\\SEA.BMP")), c.left != kGone);
    if (c.left == kInUse) {
      EXPECT_EQ(Read(PathOf("PICTURES\\SEA.BMP")), SampleBytes(3, 3)) << "not ours to delete";
    }
    for (const PackedFile& f : files)
      if (f.group > 3) {
        EXPECT_FALSE(Exists(PathOf(f.name))) << f.name;
      }
    EXPECT_TRUE(Exists(PathOf("Uninstal.exe")));
    ExpectNoRecord();
    EXPECT_TRUE(HostShellCalls().empty()) << "no shortcuts";
  }
}

// Group 0 as literals only, so that the stream's bytes are known: the word at 6,
// literals 0 to 15 at 8 to 23, the next word at 24.
TEST_F(InstallTest, DamagedStreamDeletesTheFileItBreaks) {
  struct Case {
    const char* what;
    std::function<Bytes(const Bytes&, const Bytes&)> stream;
  } cases[] = {
      {"a flipped literal of B",
       [](const Bytes& a, const Bytes& b) {
         XcdTokenWriter w;
         w.Literals(a);
         w.Literals(b);
         w.End();
         Bytes s = w.Bytes();
         s[8 + 12] ^= 0x20;  // output byte 12: the third byte of B
         return s;
       }},
      // Nothing follows A but end codes: the stream is all read, and a refill
      // decodes one more end code and brings nothing; one such refill is enough.
      {"end codes where B should be",
       [](const Bytes& a, const Bytes&) {
         XcdTokenWriter w;
         w.Literals(a);
         for (int i = 0; i < 3000; i++) w.End();
         return w.Bytes();
       }},
  };
  Bytes a = SampleBytes(10, 1), b = SampleBytes(10, 2);
  files = {{0, "A.DAT", a}, {0, "B.DAT", b}, {0, "C.DAT", SampleBytes(10, 3)}};
  for (int czechText : {0, 1})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (czechText ? ", Czech" : ""));
      NextCase();
      czech = czechText;
      streams[0] = c.stream(a, b);
      BuildSetup();
      // A third read of the setup file from B on would show the read error box.
      Recorded().onFileName = [](const std::string& name) {
        if (name == "D:\\Tovan\\B.DAT") HostFaults().failRead = 3;
      };
      Run();
      ExpectEnded(2);
      ASSERT_EQ(HostMessageBoxes().size(), 1u);
      EXPECT_EQ(HostMessageBoxes()[0].text, czechText ? kDamagedCzech1 + "D:\\Tovan\\B.DAT" + kDamagedCzech2
                                                      : kDamagedEnglish1 + "D:\\Tovan\\B.DAT" + kDamagedEnglish2);
      EXPECT_EQ(HostMessageBoxes()[0].caption, czechText ? "Chyba instalace" : "Installation Error");
      EXPECT_EQ(HostMessageBoxes()[0].style, static_cast<unsigned>(MB_ICONERROR | MB_OK));
      ExpectInstalled(files[0]);
      EXPECT_FALSE(Exists(PathOf("B.DAT")));
      EXPECT_FALSE(Exists(PathOf("C.DAT")));
      ExpectNoRecord();
    }
}

TEST_F(InstallTest, SetupFileThatCannotBeOpenedAsksTwiceThenTriesAgain) {
  struct Case {
    std::vector<int> answers;
    int restoreAtBox;  // the file is back while this box (1-based) is up; 0: never
    std::vector<std::string> files;
    int page;
  } cases[] = {
      {{IDRETRY}, 1, {"TOVAN250.EXE"}, 5},
      {{IDCANCEL, IDRETRY}, 2, {"TOVAN250.EXE", "SETUP.EXE"}, 5},
      {{IDCANCEL, IDRETRY, IDRETRY}, 3, {"TOVAN250.EXE", "SETUP.EXE", "TOVAN250.EXE"}, 5},
      {{IDCANCEL, IDCANCEL}, 0, {"TOVAN250.EXE", "SETUP.EXE"}, 2},
  };
  BuildSetup();
  std::string setup = HostOf("C:\\Setup\\Setup.exe"), away = setup + ".away";
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.answers));
    NextCase();
    std::filesystem::rename(setup, away);
    HostScriptMessageBoxes(c.answers);
    int restoreAt = c.restoreAtBox;
    HostSetMessageBoxHook([&, restoreAt](const HostMessageBox&) {
      if (static_cast<int>(HostMessageBoxes().size()) == restoreAt) std::filesystem::rename(away, setup);
    });
    Run();
    ExpectEnded(c.page);
    std::vector<std::string> texts;
    for (const std::string& f : c.files) texts.push_back(ReadErrorText(f));
    EXPECT_EQ(BoxTexts(), texts);
    for (const HostMessageBox& box : HostMessageBoxes()) {
      EXPECT_EQ(box.caption, "Error Reading Installation Data");
      EXPECT_EQ(box.style, static_cast<unsigned>(MB_ICONERROR | MB_RETRYCANCEL));
    }
    if (c.page == 5) {
      for (const PackedFile& f : files) ExpectInstalled(f);
    } else {
      EXPECT_FALSE(Exists(kDest)) << "nothing written";
      ExpectNoRecord();
      std::filesystem::rename(away, setup);
    }
  }
}

// A read of a stream fails: "TOVANMIN.EXE"; Retry repeats the read, Cancel ends
// the run and the file in progress goes.
TEST_F(InstallTest, StreamReadErrorsRetryOrCancel) {
  struct Case {
    const char* what;
    const char* failAt;  // the read after this file name is shown fails
    std::vector<int> answers;
    int page;
    const char* gone;  // the file deleted on Cancel
  } cases[] = {
      {"refill, Retry", "D:\\Tovan\\TOVAN.EXE", {IDRETRY}, 5, nullptr},
      {"refill, Retry fails again, Cancel", "D:\\Tovan\\TOVAN.EXE", {IDRETRY, IDCANCEL}, 2, "TOVAN.EXE"},
      {"refill, Cancel", "D:\\Tovan\\TOVAN.EXE", {IDCANCEL}, 2, "TOVAN.EXE"},
      {"begin of group 2, Retry", "D:\\Tovan\\EXAMPLES\\B.KLI", {IDRETRY}, 5, nullptr},
      {"begin of group 2, Cancel", "D:\\Tovan\\EXAMPLES\\B.KLI", {IDCANCEL}, 2, nullptr},
  };
  BuildSetup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NextCase();
    std::string failAt = c.failAt;
    Recorded().onFileName = [failAt](const std::string& name) {
      if (name == failAt) HostFaults().failRead = 1;
    };
    HostScriptMessageBoxes(c.answers);
    // Every box but the last answers Retry; the read fails again while it is up.
    size_t boxes = c.answers.size();
    HostSetMessageBoxHook([boxes](const HostMessageBox&) {
      if (HostMessageBoxes().size() < boxes) HostFaults().failRead = 1;
    });
    Run();
    ExpectEnded(c.page);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(boxes, ReadErrorText("TOVANMIN.EXE")));
    if (c.page == 5) {
      for (const PackedFile& f : files) ExpectInstalled(f);
      continue;
    }
    ExpectInstalled(files[0]);
    if (c.gone) {
      EXPECT_FALSE(Exists(PathOf(c.gone)));
    }
    EXPECT_FALSE(Exists(PathOf("ITEMS\\ICON1.ICO")));
    ExpectNoRecord();
  }
}

TEST_F(InstallTest, BreakQuestionBetweenFiles) {
  BuildSetup();
  Select({0, 3});
  // Cancel pressed while TOVAN.EXE is written, and again while SKY.BMP is.
  std::string pressAt;
  Recorded().onFileName = [&pressAt](const std::string& name) { pressAt = name; };
  HostSetPumpHook([&pressAt] {
    if (pressAt == "D:\\Tovan\\TOVAN.EXE" || pressAt == "D:\\Tovan\\PICTURES\\SKY.BMP") {
      breakRequested = 1;
      pressAt.clear();
    }
  });
  HostScriptMessageBoxes({IDNO, IDYES});
  Run();
  ExpectEnded(2);
  std::string question =
      "There will remain already installed files in folder D:\\Tovan\nif you break installation. You can delete "
      "those files by File Explorer.\n\nDo you really want to break the installation?";
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{question, question}));
  for (const HostMessageBox& box : HostMessageBoxes()) {
    EXPECT_EQ(box.caption, "Installation Break");
    EXPECT_EQ(box.style, static_cast<unsigned>(MB_YESNO | MB_ICONEXCLAMATION));
  }
  EXPECT_EQ(Recorded().focusCancel, 1) << "No puts the focus back on Cancel";
  for (int i : {0, 1, 2, 6}) ExpectInstalled(files[i]);  // finished and verified before the question
  EXPECT_FALSE(Exists(PathOf("PICTURES\\SEA.BMP")));
  ExpectNoRecord();
}

TEST_F(InstallTest, BreakQuestionInCzechAndRequestFromTheRemovalPass) {
  BuildSetup();
  PlaceInstalled(kDest, {1});
  czech = 1;
  Select({0});
  HostSetPumpHook([] {
    if (Recorded().fileNames.size() == 1) breakRequested = 1;  // while group 1 is removed
  });
  HostScriptMessageBoxes({IDYES});
  Run();
  ExpectEnded(2);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "Přerušením instalace zůstanou ve složce D:\\Tovan\njiž nainstalované soubory. Soubory "
                            "můžete zrušit Průzkumníkem.\n\nOpravdu chcete instalaci přerušit?"});
  EXPECT_EQ(HostMessageBoxes()[0].caption, "Přerušení instalace");
  ExpectInstalled(files[0]);  // asked after the first unpacked file
  EXPECT_FALSE(Exists(PathOf("TOVAN.EXE")));
  EXPECT_EQ(Recorded().statuses, (std::vector<std::string>{"Probíhá odinstalování částí aplikace Vimo ...",
                                                           "Probíhá přiinstalování částí aplikace Vimo ..."}));
}

TEST_F(InstallTest, NothingToUnpackEndsOnTheFinalPageAtOnce) {
  for (auto& f : files) f.bytes.clear();
  BuildSetup();
  ownPath = Text::FromCString("C:\\Setup\\Missing.exe");
  Run();
  ExpectEnded(5);
  EXPECT_TRUE(HostMessageBoxes().empty()) << "the setup file is not opened";
  EXPECT_FALSE(Exists(kDest)) << "no uninstaller, no files";
  ExpectNoRecord();
  EXPECT_TRUE(Recorded().positions.empty());
}

TEST_F(InstallTest, UninstallerImage) {
  struct Case {
    uint32_t packageOffset;
    std::function<void()> fault;
    bool written;
    bool signedSetup = false;  // a certificate table behind the streams
  } cases[] = {
      {0x2000, [] {}, true},
      {0x8000, [] {}, true},   // N passes 32768: two chunks
      {0x11000, [] {}, true},  // three chunks
      {0x8000, [] { HostFaults().failRead = 2; }, false},  // the second chunk's read
      {0x8000, [] { HostFaults().shortWrite = 1; }, false},
      {0x2000, [] {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packageOffset);
    NextCase();
    fixture.packageOffset = c.packageOffset;
    fixture.certificate = c.signedSetup ? SampleBytes(1504, 77) : Bytes();
    BuildSetup();
    // A read-only copy of an earlier installation is replaced.
    Write(PathOf("Uninstal.exe"), SampleBytes(10, 0));
    SetReadOnly(PathOf("Uninstal.exe"), true);
    c.fault();
    Run();
    ExpectEnded(5);
    EXPECT_TRUE(HostMessageBoxes().empty());
    for (const PackedFile& f : files) ExpectInstalled(f);
    if (!c.written) {
      EXPECT_FALSE(Exists(PathOf("Uninstal.exe"))) << "a broken copy is deleted";
      continue;
    }
    Bytes image = Read(PathOf("Uninstal.exe"));
    EXPECT_EQ(image.size(), (fixture.streamsPos + 511) & ~511u);
    EXPECT_EQ(image, UninstallerImage(setupBytes, fixture));
    EXPECT_EQ(LocalWriteTime(PathOf("Uninstal.exe")), kBuildTime);
    size_t security = static_cast<size_t>(fixture.peOffset) + 152;
    if (c.signedSetup) {
      EXPECT_NE(Le32(setupBytes, security), 0u);
      EXPECT_EQ(Le32(image, security), 0u) << "the copy names no certificate table behind its end";
      EXPECT_EQ(Le32(image, security + 4), 0u);
    }

    // The reader finds the same package in it.
    PackageHeader header = packageHeader;
    PackageLocation location = packageLocation;
    ownPath = Text::FromCString("D:\\Tovan\\Uninstal.exe");
    ASSERT_TRUE(ReadPackage());
    EXPECT_EQ(packageLocation.streamsOffset, location.streamsOffset);
    EXPECT_EQ(std::memcmp(&packageHeader, &header, sizeof header), 0) << "same header and stored checksum";
  }
}

TEST_F(InstallTest, CreateFolderPathMakesEveryMissingParent) {
  Write("C:\\A\\FILE", {1});
  struct Case {
    const char* path;
    bool made;
    const char* folder;  // that exists afterwards
  } cases[] = {
      {"C:\\X\\Y\\Z", true, "C:\\X\\Y\\Z"},
      {"  C:\\B\\C\\\\  \\ ", true, "C:\\B\\C"},
      {"C:\\A", true, "C:\\A"},
      {"", true, "C:\\"},
      {"C:\\A\\FILE\\SUB", false, nullptr},
      {"C:\\A\\FILE", false, nullptr},
      {"Q:\\NEW\\FOLDER", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CreateFolderPath(Text::FromCString(c.path)), c.made);
    if (c.folder) {
      EXPECT_NE(GetFileAttributesA(c.folder) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    }
  }
  EXPECT_TRUE(CreateOneFolder(Text::FromCString("C:\\X\\")));
  EXPECT_FALSE(CreateOneFolder(Text::FromCString("C:\\M\\N")));
  EXPECT_FALSE(Exists("C:\\M"));
}

TEST(ProgressPosition, RoundsLikeMulDivAndNeverOverflows) {
  struct Case {
    uint64_t done, total;
    int position;
  } cases[] = {
      {0, 10, 0},
      {1, 256, 1},  // a half rounds up
      {1, 257, 0},
      {1, 3, 43},
      {10, 10, 128},
      {0x7FFFFFFFull, 0x80000000ull, 128},
      {0x80000000ull, 0x100000000ull, 64},
      {0xFFFFFFFFull, 0x100000000ull, 128},
      {1ull << 40, 1ull << 41, 64},
      {(1ull << 62) - 1, 1ull << 62, 128},
      {1ull << 62, (1ull << 63) + (1ull << 62), 43},
      {5, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressPosition(c.done, c.total), c.position) << c.done << "/" << c.total;

  // Across a total of 3 GB the bar moves forward only, from 0 to 128.
  const uint64_t total = 3ull << 30;
  int last = 0;
  for (uint64_t done = 0; done <= total; done += 36000 * 997) {
    int position = ProgressPosition(done, total);
    ASSERT_GE(position, last);
    ASSERT_LE(position, 128);
    last = position;
  }
  EXPECT_EQ(ProgressPosition(total, total), 128);
}

}  // namespace
