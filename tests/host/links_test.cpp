// Links inside the installation. A folder below the destination may be a
// junction (a link to a folder here) that an ordinary program planted, to make
// the elevated program write or delete elsewhere: nothing goes through one, and
// the link stays. The destination folder itself may be a link the user chose:
// the runs work through it, and it stays.
#include <gtest/gtest.h>

#include <map>

#include "cleanup/cleanup_run.h"
#include "core/appstate.h"
#include "engine/install.h"
#include "engine/uninstall.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "tests/host/support/engine_fixture.h"

namespace fs = std::filesystem;

namespace {

// Where a planted link leads: a system folder whose files have the listed names,
// sizes and times, so that the runs would take them for installed files.
const char kSystem[] = "C:\\Windows\\system32";
// The folder behind a destination that is a link.
const char kReal[] = "D:\\Real";

class LinksTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    files = {
        {0, "TOVAN.EXE", SampleBytes(3000, 1)},
        {0, "HELP\\TOVAN.HLP", SampleBytes(500, 2)},
        {1, "EXAMPLES\\DEMO\\A.KLI", SampleBytes(700, 3)},
        {1, "EXAMPLES\\DEMO\\B.KLI", SampleBytes(800, 4)},
        {1, "EXAMPLES\\C.KLI", SampleBytes(900, 5)},
        {2, "EXAMPLES\\DEMO\\D.KLI", SampleBytes(600, 6)},
        {3, "EXAMPLES\\DEMO2\\E.KLI", SampleBytes(400, 7)},
    };
    BuildSetup();
    for (const PackedFile& f : files) {
      if (f.group != 1) continue;
      std::string path = std::string(kSystem) + "\\" + f.name.substr(strlen("EXAMPLES\\"));
      Write(path, SampleBytes(f.bytes.size(), 50));
      SetLocalWriteTime(path, kBuildTime);
    }
    Write(std::string(kSystem) + "\\kernel32.dll", SampleBytes(100, 9));
  }

  // Every file below a folder with its bytes and time, links not followed.
  std::map<std::string, std::pair<Bytes, uint64_t>> Snapshot(const std::string& folder) const {
    std::map<std::string, std::pair<Bytes, uint64_t>> files;
    for (const std::string& name : FilesBelow(folder)) {
      std::string path = folder + "\\" + name;
      if (!fs::is_symlink(HostOf(path))) files[name] = {Read(path), LocalWriteTime(path)};
    }
    return files;
  }

  // A link at link (a Windows path) to the folder target, in place of whatever
  // stood there.
  void Link(const std::string& link, const std::string& target) const {
    fs::remove_all(HostOf(link));
    MakeFolder(target);
    fs::create_directories(fs::path(HostOf(link)).parent_path());
    fs::create_directory_symlink(HostOf(target), HostOf(link));
  }
};

TEST_F(LinksTest, NothingGoesThroughALinkBelowTheDestinationAndNoLinkIsRemoved) {
  const std::string demo = std::string(kDest) + "\\EXAMPLES\\DEMO";
  const std::string systemDemo = std::string(kSystem) + "\\DEMO";
  const std::string spool = std::string(kSystem) + "\\spool";  // empty
  struct Case {
    const char* what;
    std::string link;  // a link to target, made by run
    std::string target;
    std::function<void(LinksTest&)> run;
    int page;                    // the run's last page; 0: no run view (the cleanup program)
    const char* boxPath;         // the file that the create-error box names, or null
    std::vector<std::string> left;  // files below the destination afterwards, links not followed
  } cases[] = {
      {"install, a listed folder is a link", demo, systemDemo,
       [&](LinksTest& t) {
         t.Link(demo, systemDemo);
         t.Select({0, 1});
         RunInstall();
       },
       2, "D:\\Tovan\\EXAMPLES\\DEMO\\A.KLI", {"HELP\\TOVAN.HLP", "TOVAN.EXE", "Uninstal.exe"}},
      {"install, a file's folder lies behind a link", "D:\\Tovan\\EXAMPLES", kSystem,
       [](LinksTest& t) {
         t.Link("D:\\Tovan\\EXAMPLES", kSystem);
         t.Select({0, 1});
         RunInstall();
       },
       2, "D:\\Tovan\\EXAMPLES\\DEMO\\A.KLI", {"HELP\\TOVAN.HLP", "TOVAN.EXE", "Uninstal.exe"}},
      {"install, a link whose name begins with that of a plain folder before it", "D:\\Tovan\\EXAMPLES\\DEMO2",
       systemDemo,
       [&](LinksTest& t) {
         t.Link("D:\\Tovan\\EXAMPLES\\DEMO2", systemDemo);
         t.Select({0, 1, 3});
         RunInstall();
       },
       2, "D:\\Tovan\\EXAMPLES\\DEMO2\\E.KLI",
       {"EXAMPLES\\C.KLI", "EXAMPLES\\DEMO\\A.KLI", "EXAMPLES\\DEMO\\B.KLI", "HELP\\TOVAN.HLP", "TOVAN.EXE",
        "Uninstal.exe"}},
      {"install, a link appears while the missing folders are made", "D:\\Tovan\\EXAMPLES", spool,
       [&](LinksTest& t) {
         LinksTest* test = &t;
         HostFaults().beforeCreate = [=](const std::string& path) {
           if (path == test->HostOf(test->PathOf("EXAMPLES\\DEMO\\A.KLI")) &&
               !fs::is_symlink(test->HostOf("D:\\Tovan\\EXAMPLES")))
             test->Link("D:\\Tovan\\EXAMPLES", spool);
         };
         t.Select({0, 1});
         RunInstall();
       },
       2, "D:\\Tovan\\EXAMPLES\\DEMO\\A.KLI", {"HELP\\TOVAN.HLP", "TOVAN.EXE", "Uninstal.exe"}},
      {"install again after a failed run, a folder the first run made is now a link", demo, systemDemo,
       [&](LinksTest& t) {
         t.Select({0, 1});
         t.MakeFolder(t.PathOf("EXAMPLES\\C.KLI"));  // the first run ends there
         RunInstall();
         ASSERT_EQ(t.BoxTexts().size(), 1u);
         HostMessageBoxes().clear();
         fs::remove(t.HostOf(t.PathOf("EXAMPLES\\C.KLI")));
         t.Link(demo, systemDemo);
         t.Select({1});  // so that the first file it looks at lies in the link
         RunInstall();
       },
       2, "D:\\Tovan\\EXAMPLES\\DEMO\\A.KLI", {"HELP\\TOVAN.HLP", "TOVAN.EXE", "Uninstal.exe"}},
      {"removal pass", demo, systemDemo,
       [&](LinksTest& t) {
         t.PlaceInstalled(kDest, {0, 1});
         t.Link(demo, systemDemo);
         t.Select({0});
         RunInstall();
       },
       5, nullptr, {"HELP\\TOVAN.HLP", "TOVAN.EXE", "Uninstal.exe"}},
      {"change, a folder that the removal pass emptied comes back as a link", "D:\\Tovan\\EXAMPLES", kSystem,
       [&](LinksTest& t) {
         t.PlaceInstalled(kDest, {0, 1});
         t.Select({0, 2});
         LinksTest* test = &t;
         Recorded().onFileName = [=](const std::string& path) {
           if (path == test->PathOf("EXAMPLES\\DEMO\\D.KLI")) test->Link("D:\\Tovan\\EXAMPLES", kSystem);
         };
         RunInstall();
       },
       2, "D:\\Tovan\\EXAMPLES\\DEMO\\D.KLI", {"HELP\\TOVAN.HLP", "TOVAN.EXE", "Uninstal.exe"}},
      {"uninstall run", demo, systemDemo,
       [&](LinksTest& t) {
         t.PlaceInstalled(kDest, {0, 1});
         t.Link(demo, systemDemo);
         RunUninstall();
       },
       6, nullptr, {}},
      {"prune, the destination is a link", kDest, kReal,
       [](LinksTest& t) {
         t.Link(kDest, kReal);
         t.PlaceInstalled(kDest, {0, 1});
         RunUninstall();
       },
       6, nullptr, {}},
      {"cleanup program, the destination is a link", kDest, kReal,
       [](LinksTest& t) {
         t.Link(kDest, kReal);
         t.PlaceInstalled(kDest, {0, 1});
         uninstallMode = 1;
         HostFaults().lockedPath = t.HostOf(t.PathOf("Uninstal.exe"));  // the running program
         RunUninstall();
         EXPECT_EQ(t.FilesBelow(kReal), std::vector<std::string>{"Uninstal.exe"});
         HostFaults().lockedPath.clear();
         RunCleanup("D:\\Tovan\\Uninstal.exe", kDest);
       },
       6, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(HostOf("D:\\"));
    MakeFolder("D:\\");
    auto system = Snapshot(kSystem);
    Recorded() = RunRecord();
    HostMessageBoxes().clear();
    HostFaults() = HostFileFaults();
    freshInstall = 1;
    uninstallMode = 0;
    MarkInstalled({});

    c.run(*this);

    EXPECT_TRUE(fs::is_symlink(HostOf(c.link))) << "the link stays";
    EXPECT_TRUE(Exists(c.target));
    EXPECT_EQ(Snapshot(kSystem), system) << "nothing behind a planted link is written or deleted";
    EXPECT_EQ(Recorded().pages.back(), c.page);
    std::vector<std::string> boxes = BoxTexts();
    if (c.boxPath) {
      EXPECT_EQ(boxes.size(), 1u) << "the create-error box";
      EXPECT_NE(boxes.empty() ? std::string::npos
                              : boxes[0].find(std::string("destination file\n\n") + c.boxPath + "\n"),
                std::string::npos);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    // The destination's own files, seen through it when it is a link.
    std::vector<std::string> left = Exists(kDest) ? FilesBelow(std::string(kDest) + "\\") : std::vector<std::string>();
    left.erase(std::remove_if(left.begin(), left.end(),
                              [&](const std::string& name) { return fs::is_symlink(HostOf(PathOf(name))); }),
               left.end());
    EXPECT_EQ(left, c.left);
  }
}

}  // namespace
