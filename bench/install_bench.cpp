// The install and uninstall runs against the tools that do the same plain work:
// RunInstall of every group (the program's own code on hostwin, real files)
// against tar -x of an uncompressed tar of the same tree and unzip -q of a zip -6
// archive of it; RunUninstall of that installation against rm -rf of the tree;
// and the peak memory of an install run for the full package and for one a tenth
// of its size. All in one process, alternating, into empty folders on the same
// file system; the median of the rounds counts. scripts/bench-install.sh makes
// the inputs.
//
//   install_bench --setup FULL.exe --tenth TENTH.exe --tar TREE.tar --zip TREE.zip
//                 --work DIR [--rounds N]
//
// Last line: install/tar=R1 install/unzip=R2 uninstall/rm=R3 memory full/tenth=R4
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/appstate.h"
#include "core/memory.h"
#include "core/optional.h"
#include "engine/install.h"
#include "engine/uninstall.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "hostwin/host_registry.h"
#include "package/package.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "install_bench: %s\n", why.c_str());
  std::exit(1);
}

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs a program and waits; its peak resident memory in KB as the system counts
// it for the process, which includes this program's pages at the fork.
long RunProgram(const std::vector<std::string>& args) {
  pid_t child = fork();
  if (child < 0) Fail("fork");
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage;
  if (wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail(args[0] + " failed");
  return usage.ru_maxrss;
}

// The setup program's state once, as after start-up: drive D: is the work
// folder, the user's shell folders lie there too.
void StartProgramState(const std::string& work) {
  if (!MemInit()) Fail("cannot start the memory manager");
  LoadOptionalCalls();
  ConstructGlobalTexts();
  HostSetDriveRoot('D', work);
  const char* shell = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  HostRegSetText(HKEY_CURRENT_USER, shell, "Personal", "D:\\user\\Documents");
  HostRegSetText(HKEY_CURRENT_USER, shell, "Programs", "D:\\user\\Programs");
  HostRegSetText(HKEY_CURRENT_USER, shell, "Desktop", "D:\\user\\Desktop");
}

void ReadSetup(const std::string& setup) {
  ownPath = Text::FromCString(fs::absolute(setup).c_str());
  if (!ReadPackage()) Fail(setup + ": the package cannot be read");
}

// A first installation of every group into D:\name.
void Install(const std::string& name) {
  destFolder = Text::FromCString(("D:\\" + name).c_str());
  freshInstall = 1;
  for (int g = 0; g < kGroupCount; g++) {
    currentGroups[g].selected = 1;
    currentGroups[g].installed = 0;
  }
  RunInstall();
  if (!HostMessageBoxes().empty()) Fail("the install run showed a box: " + HostMessageBoxes()[0].text);
}

void Uninstall(const std::string& name) {
  destFolder = Text::FromCString(("D:\\" + name).c_str());
  uninstallMode = 0;
  freshInstall = 0;
  RunUninstall();
}

// The peak resident memory of this process's own image in KB (VmHWM), 0 when
// unknown. rusage's figure would also count the pages of the parent at the fork,
// which grow with the rounds run before (the host's journals keep every change).
long OwnPeakKB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The child of the memory measure: one install run and nothing else; its peak
// goes to the file peakFile.
int ChildInstall(const std::string& setup, const std::string& work, const std::string& peakFile) {
  StartProgramState(work);
  ReadSetup(setup);
  Install("memory");
  std::ofstream(peakFile) << OwnPeakKB() << "\n";
  return 0;
}

struct Options {
  std::string setup, tenth, tar, zip, work;
  int rounds = 3;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i], value = argv[i + 1];
    if (key == "--setup") o.setup = value;
    else if (key == "--tenth") o.tenth = value;
    else if (key == "--tar") o.tar = value;
    else if (key == "--zip") o.zip = value;
    else if (key == "--work") o.work = value;
    else if (key == "--rounds") o.rounds = std::atoi(value.c_str());
    else Fail("unknown option " + key);
  }
  if (o.setup.empty() || o.tenth.empty() || o.tar.empty() || o.zip.empty() || o.work.empty() || o.rounds < 3)
    Fail("usage: install_bench --setup FULL --tenth TENTH --tar TAR --zip ZIP --work DIR [--rounds N >= 3]");
  return o;
}

// Times one step from a clean page cache state of the disk: what the step before
// wrote is flushed first, so that no step pays for another's writes.
template <typename Step>
double Timed(Step step) {
  sync();
  double start = Now();
  step();
  return Now() - start;
}

long PeakMemory(const std::string& self, const std::string& setup, const std::string& work) {
  fs::remove_all(work + "/memory");
  std::string peakFile = work + "/memory-peak";
  RunProgram({self, "--child-install", setup, work, peakFile});
  fs::remove_all(work + "/memory");
  long kb = 0;
  std::ifstream(peakFile) >> kb;
  fs::remove(peakFile);
  if (kb <= 0) Fail("the install run's peak memory could not be read");
  return kb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--child-install") return ChildInstall(argv[2], argv[3], argv[4]);
  Options o = Parse(argc, argv);
  fs::remove_all(o.work);
  fs::create_directories(o.work);
  o.work = fs::absolute(o.work).string();
  StartProgramState(o.work);
  ReadSetup(o.setup);

  std::vector<double> ours, tar, unzip, uninstall, rm;
  for (int round = 0; round < o.rounds; round++) {
    std::string n = std::to_string(round);
    std::string tarDir = o.work + "/tar" + n, zipDir = o.work + "/unzip" + n;
    fs::create_directories(tarDir);
    fs::create_directories(zipDir);
    auto runOurs = [&] { ours.push_back(Timed([&] { Install("ours" + n); })); };
    auto runTar = [&] { tar.push_back(Timed([&] { RunProgram({"tar", "-xf", o.tar, "-C", tarDir}); })); };
    auto runUnzip = [&] { unzip.push_back(Timed([&] { RunProgram({"unzip", "-q", o.zip, "-d", zipDir}); })); };
    if (round % 2 == 0) {
      runOurs(), runTar(), runUnzip();
    } else {
      runUnzip(), runTar(), runOurs();
    }
    auto runUninstall = [&] { uninstall.push_back(Timed([&] { Uninstall("ours" + n); })); };
    auto runRm = [&] { rm.push_back(Timed([&] { RunProgram({"rm", "-rf", tarDir}); })); };
    if (round % 2 == 0) {
      runUninstall(), runRm();
    } else {
      runRm(), runUninstall();
    }
    fs::remove_all(zipDir);
    std::error_code left;
    if (fs::exists(o.work + "/ours" + n, left))
      Fail("the uninstall run left " + o.work + "/ours" + n);
    std::printf("round %d: install %.3f s, tar -x %.3f s, unzip %.3f s; uninstall %.3f s, rm -rf %.3f s\n",
                round + 1, ours.back(), tar.back(), unzip.back(), uninstall.back(), rm.back());
    std::fflush(stdout);
  }

  std::string self = fs::canonical("/proc/self/exe").string();
  long full = PeakMemory(self, o.setup, o.work);
  long tenth = PeakMemory(self, o.tenth, o.work);
  std::printf("peak memory of the install run: full package %ld KB, a tenth %ld KB\n", full, tenth);
  std::printf("medians: install %.3f s, tar -x %.3f s, unzip %.3f s; uninstall %.3f s, rm -rf %.3f s\n",
              Median(ours), Median(tar), Median(unzip), Median(uninstall), Median(rm));
  std::printf("install/tar=%.2f install/unzip=%.2f uninstall/rm=%.2f memory full/tenth=%.2f\n",
              Median(ours) / Median(tar), Median(ours) / Median(unzip), Median(uninstall) / Median(rm),
              static_cast<double>(full) / static_cast<double>(tenth));
  return 0;
}
