// Where DLLs come from once start-up has taken its first step, with copies
// planted in the program's folder and in the current folder (hostwin searches
// as Windows does: the program's folder first, the current folder last).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/dllsearch.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "tests/host/support/program_state.h"

namespace {

const char kSystemCopy[] = "C:\\WINDOWS\\system32\\";

class DllSearch : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    char pattern[] = "/tmp/dllsearch.XXXXXX";
    root_ = mkdtemp(pattern);
    HostSetDriveRoot('C', root_);
    mkdir((root_ + "/Downloads").c_str(), 0755);
    mkdir((root_ + "/Work").c_str(), 0755);
    HostSetModuleFileName("C:\\Downloads\\Setup.exe");
    HostSetCurrentFolder("C:\\Work");
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

  void Plant(const std::string& folder, const std::string& name) {
    std::ofstream(root_ + "/" + folder + "/" + name) << "MZ planted";
  }

  std::string root_;
};

TEST_F(DllSearch, CommonControlsComeFromTheSystemFolderWhateverLiesBesideTheProgram) {
  Plant("Downloads", "COMCTL32.DLL");
  Plant("Work", "COMCTL32.DLL");
  CommonControls controls{};
  ASSERT_TRUE(LoadCommonControls(&controls));
  EXPECT_NE(controls.initCommonControls, nullptr);
  EXPECT_NE(controls.imageListLoadImage, nullptr);
  EXPECT_EQ(HostLoadedModules(), std::vector<std::string>{std::string(kSystemCopy) + "COMCTL32.DLL"});
}

// The accessibility DLL is no KnownDLL: loaded by its full path, it comes from
// the system folder even before the search is restricted, copies beside the
// program and in the current folder notwithstanding.
TEST_F(DllSearch, SystemLibrariesByFullPathIgnorePlantedCopies) {
  Plant("Downloads", "OLEACC.DLL");
  Plant("Work", "OLEACC.DLL");
  EXPECT_NE(LoadSystemLibrary("OLEACC.DLL"), nullptr);
  EXPECT_EQ(LoadSystemLibrary("NOSUCH.DLL"), nullptr);
  EXPECT_EQ(HostLoadedModules(), std::vector<std::string>{std::string(kSystemCopy) + "OLEACC.DLL"});
  // A name that would take the path beyond MAX_PATH loads nothing.
  EXPECT_EQ(LoadSystemLibrary(std::string(MAX_PATH, 'A').c_str()), nullptr);
}

// After the first step, a load by name (as the system DLLs make them while the
// wizard runs) finds no planted copy: a system DLL comes from the system folder,
// a DLL the system lacks is not found. Without the first step the planted copy is
// taken, which shows that the search looks where the copies lie. The current
// folder comes last, so only names missing from the system folder reach it.
TEST_F(DllSearch, AfterTheFirstStepLoadsByNameFindNoPlantedCopy) {
  struct Case {
    const char* what;
    bool firstStep;
    bool oldSystem;  // kernel32 without SetDefaultDllDirectories: SetDllDirectoryA("") only
    bool windows95;  // kernel32 without either: the search stays as it was
    const char* plantedIn;
    const char* name;
    const char* loaded;  // "" when the load fails
  } cases[] = {
      {"beside the program, no first step", false, false, false, "Downloads", "UXTHEME.DLL",
       "C:\\Downloads\\UXTHEME.DLL"},
      {"beside the program", true, false, false, "Downloads", "UXTHEME.DLL", "C:\\WINDOWS\\system32\\UXTHEME.DLL"},
      {"beside the program, not in the system", true, false, false, "Downloads", "NTWDBLIB.DLL", ""},
      {"in the current folder, no first step", false, false, false, "Work", "NTWDBLIB.DLL",
       "C:\\Work\\NTWDBLIB.DLL"},
      {"in the current folder", true, false, false, "Work", "NTWDBLIB.DLL", ""},
      {"old system, in the current folder", true, true, false, "Work", "NTWDBLIB.DLL", ""},
      // The first step finds nothing to call and changes nothing.
      {"Windows 95, in the current folder", true, false, true, "Work", "NTWDBLIB.DLL", "C:\\Work\\NTWDBLIB.DLL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramState();
    HostSetDriveRoot('C', root_);
    HostSetModuleFileName("C:\\Downloads\\Setup.exe");
    HostSetCurrentFolder("C:\\Work");
    HostSetNoDefaultDllDirectories(c.oldSystem);
    HostSetWindows95Kernel(c.windows95);
    Plant(c.plantedIn, c.name);
    if (c.firstStep) RestrictDllSearch();
    HMODULE module = LoadLibraryA(c.name);
    EXPECT_EQ(module != nullptr, *c.loaded != 0);
    EXPECT_EQ(HostLoadedModules(), *c.loaded ? std::vector<std::string>{c.loaded} : std::vector<std::string>{});
    std::remove((root_ + "/" + c.plantedIn + "/" + c.name).c_str());
  }
}

}  // namespace
