// The cleanup program after the uninstall run, on a host where, as on Windows, a
// folder that is a running process's current folder cannot be removed. The
// uninstaller's shortcut starts it in the destination folder, which the cleanup
// program is to remove.
#include <gtest/gtest.h>

#include <string>

#include "cleanup/cleanup_run.h"
#include "core/appstate.h"
#include "core/exit.h"
#include "engine/uninstall.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "tests/host/support/engine_fixture.h"

namespace {

class CleanupTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    files = {
        {0, "TOVAN.EXE", SampleBytes(3000, 1)},
        {1, "EXAMPLES\\DEMO\\A.KLI", SampleBytes(700, 2)},
    };
    BuildSetup();
    PlaceInstalled(kDest, {0, 1});
  }
};

TEST_F(CleanupTest, RemovesTheDestinationFolderThatTheUninstallerRanIn) {
  ownPath = Text::FromCString("D:\\Tovan\\Uninstal.exe");
  uninstallMode = 1;
  HostFaults().lockedPath = HostOf(PathOf("Uninstal.exe"));  // the running program
  ASSERT_TRUE(SetCurrentDirectoryA(kDest)) << "started from its shortcut";
  RunUninstall();
  ASSERT_EQ(FilesBelow(kDest), std::vector<std::string>{"Uninstal.exe"});

  // The program ends; the cleanup program it started goes on, with the two paths
  // the run wrote into its areas.
  std::string file, folder;
  HostSetExitHook([&](unsigned) {
    HostFaults().lockedPath.clear();
    ASSERT_EQ(HostStartedPrograms().size(), 1u);
    const HostProcess& cleanup = HostStartedPrograms()[0];
    EXPECT_EQ(cleanup.commandLine, "\"C:\\Temp\\~TEMP0.EXE\"");
    EXPECT_EQ(cleanup.currentFolder, "C:\\Temp\\") << "not the destination folder it would inherit";
    Bytes image = Read("C:\\Temp\\~TEMP0.EXE");
    file = reinterpret_cast<const char*>(image.data() + kCleanupFileArea);
    folder = reinterpret_cast<const char*>(image.data() + kCleanupFolderArea);
    HostContinueAsProcess(0);
    HostSetModuleFileName("C:\\Temp\\~TEMP0.EXE");
    RunCleanup(file.c_str(), folder.c_str());
  });
  EXPECT_THROW(ExitProgram(), HostExit);
  EXPECT_EQ(file, "D:\\Tovan\\Uninstal.exe");
  EXPECT_EQ(folder, kDest);
  EXPECT_FALSE(Exists(kDest)) << "Uninstal.exe and the emptied folder are gone";
  ASSERT_EQ(HostMovesAtRestart().size(), 1u) << "its own file goes at the next restart";
  EXPECT_EQ(HostMovesAtRestart()[0].existingName, "C:\\Temp\\~TEMP0.EXE");
  EXPECT_EQ(HostMovesAtRestart()[0].newName, "");
  ResetProgramState();  // the global texts must not outlive the heap ExitProgram destroyed
}

// A cleanup program started with no current folder of its own (by an
// uninstaller of an earlier build, say) leaves the folder it inherited first.
TEST_F(CleanupTest, LeavesAnInheritedCurrentFolderBeforeItWorks) {
  std::filesystem::remove_all(HostOf(PathOf("EXAMPLES")));
  std::filesystem::remove(HostOf(PathOf("TOVAN.EXE")));
  ASSERT_TRUE(SetCurrentDirectoryA(kDest));
  RunCleanup("D:\\Tovan\\Uninstal.exe", kDest);
  EXPECT_FALSE(Exists(kDest));
}

// The rule the tests above rely on, as Windows keeps it.
TEST_F(CleanupTest, AFolderInUseAsCurrentFolderCannotBeRemoved) {
  MakeFolder("D:\\Mine");
  MakeFolder("D:\\Theirs");
  ASSERT_TRUE(SetCurrentDirectoryA("D:\\Mine"));
  PROCESS_INFORMATION info;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  char line[] = "other.exe";
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, "D:\\Theirs\\", &startup, &info));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  for (const char* folder : {"D:\\Mine", "D:\\Theirs", "D:\\Theirs\\"}) {
    SCOPED_TRACE(folder);
    EXPECT_FALSE(RemoveDirectoryA(folder));
    EXPECT_EQ(GetLastError(), 32u) << "ERROR_SHARING_VIOLATION";
  }
  HostStartedPrograms()[0].running = false;
  EXPECT_TRUE(RemoveDirectoryA("D:\\Theirs")) << "free once its process has ended";
  EXPECT_FALSE(SetCurrentDirectoryA("D:\\Theirs"));
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Temp"));
  EXPECT_TRUE(RemoveDirectoryA("D:\\Mine"));
}

}  // namespace
