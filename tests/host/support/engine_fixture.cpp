#include "tests/host/support/engine_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/appstate.h"
#include "engine/runview.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "hostwin/host_registry.h"
#include "package/package.h"
#include "tools/xcd/encoder.h"

namespace fs = std::filesystem;

const char kVersionKey[] = "Software\\Halvick Software\\Tovan\\2.50";
const char kProductKey[] = "Software\\Halvick Software\\Tovan";
const char kUninstallList[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kUninstallEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tovan2.50";

namespace {

const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const uint64_t kUnixEpoch = 116444736000000000ull;

RunRecord record;

std::string Str(const Text& t) { return std::string(t.Data(), t.Length()); }

void RecordStatus(const Text& t) { record.statuses.push_back(Str(t)); }
void RecordFileName(const Text& t) {
  record.fileNames.push_back(Str(t));
  if (record.onFileName) record.onFileName(Str(t));
}
void RecordProgress(int32_t position) { record.positions.push_back(position); }
void RecordFocus() { record.focusCancel++; }
void RecordBeginWait() {
  record.waitDepth++;
  record.waitBegins++;
}
void RecordEndWait() { record.waitDepth--; }
void RecordPage(int32_t page) { record.pages.push_back(page); }

int sandboxCount = 0;

}  // namespace

RunRecord& Recorded() { return record; }

Bytes SampleBytes(size_t size, int seed) {
  Bytes bytes;
  bytes.reserve(size);
  uint32_t state = 2463534242u + static_cast<uint32_t>(seed) * 7919u;
  while (bytes.size() < size) {
    std::string line = "line " + std::to_string(bytes.size() / 40) + " of sample " + std::to_string(seed) + ": ";
    for (int i = 0; i < 8; i++) {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      line += static_cast<char>('a' + state % 26);
    }
    line += '\n';
    for (char c : line)
      if (bytes.size() < size) bytes.push_back(static_cast<uint8_t>(c));
  }
  return bytes;
}

Bytes CleanupImage() {
  Bytes image(kCleanupFileArea, 0);
  image[0] = 'M', image[1] = 'Z';
  for (size_t i = 2; i < image.size(); i++) image[i] = static_cast<uint8_t>(i * 7);
  for (int i = 0; i < 128; i++) image.insert(image.end(), {'F', 'I', 'L', 'E'});
  image.insert(image.end(), 4, 0);
  for (int i = 0; i < 128; i++) image.insert(image.end(), {'P', 'A', 'T', 'H'});
  image.insert(image.end(), 60, 0);
  return image;
}

void EngineTest::SetUp() {
  ProgramTest::SetUp();
  root = (fs::temp_directory_path() /
          ("engine_test." + std::to_string(getpid()) + "." + std::to_string(++sandboxCount)))
             .string();
  fs::remove_all(root);
  fs::create_directories(root + "/c");
  fs::create_directories(root + "/d");
  HostSetDriveRoot('C', root + "/c");
  HostSetDriveRoot('D', root + "/d");
  HostSetDriveRoot('Q', root + "/missing/q");  // a drive that is not there
  HostSetCurrentDrive('C');
  HostSetLocalTimeOffset(kLocalOffset);
  MakeFolder("C:\\Temp");
  HostSetTempPath("C:\\Temp\\");

  HostRegSetText(HKEY_CURRENT_USER, kShellFolders, "Personal", "C:\\Users\\Jan\\Documents");
  HostRegSetText(HKEY_CURRENT_USER, kShellFolders, "Programs", "C:\\Users\\Jan\\Start Menu\\Programs");
  HostRegSetText(HKEY_CURRENT_USER, kShellFolders, "Desktop", "C:\\Users\\Jan\\Desktop");
  MakeFolder("C:\\Users\\Jan\\Desktop");
  // Another program's uninstall entry: the list key exists.
  HostRegSetText(HKEY_LOCAL_MACHINE, std::string(kUninstallList) + "\\Other", "DisplayName", "Other");

  HostRegisterResource(582, "EXE", CleanupImage());
  mainWindow = HostCreateWindow("TovanSetupClass", "");

  record = RunRecord();
  RunView view = {RecordStatus, RecordFileName, RecordProgress, RecordFocus, RecordBeginWait, RecordEndWait,
                  RecordPage};
  SetRunView(view);

  destFolder = Text::FromCString(kDest);
  for (int g = 0; g < 9; g++) fixture.groups[g] = FixtureGroup();
  fixture.buildTime = kBuildTime;
}

void EngineTest::TearDown() {
  HostCloseAllFiles();
  record = RunRecord();
  SetRunView(RunView{});
  std::error_code ignored;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root, ignored);
}

Bytes EngineTest::PackGroup(int g) const {
  Bytes all;
  for (const PackedFile& f : files)
    if (f.group == g) all.insert(all.end(), f.bytes.begin(), f.bytes.end());
  return xcd::Encode(all.data(), all.size(), xcd::Level::Fast);
}

void EngineTest::BuildSetup(const std::string& path) {
  for (int g = 0; g < 9; g++) {
    fixture.groups[g] = FixtureGroup();
    fixture.groups[g].stream = streams[g].empty() ? PackGroup(g) : streams[g];
  }
  for (const PackedFile& f : files)
    AddFixtureFile(fixture.groups[f.group], f.name, static_cast<uint32_t>(f.bytes.size()),
                   ChecksumOver(0, f.bytes.data(), f.bytes.size()));
  setupBytes = fixture.Build();
  Write(path, setupBytes);
  ownPath = Text::FromCString(path.c_str());
  ASSERT_TRUE(ReadPackage()) << "the package reads";
}

void EngineTest::Select(const std::vector<int>& groups) {
  for (int g = 0; g < 9; g++)
    currentGroups[g].selected = std::find(groups.begin(), groups.end(), g) != groups.end();
}

void EngineTest::MarkInstalled(const std::vector<int>& groups) {
  for (int g = 0; g < 9; g++) {
    bool installed = std::find(groups.begin(), groups.end(), g) != groups.end();
    currentGroups[g].installed = installed;
    HostRegSetText(HKEY_LOCAL_MACHINE, kVersionKey, "Group" + std::to_string(g), installed ? "1" : "0");
  }
}

std::string EngineTest::PathOf(const std::string& name) const { return std::string(kDest) + "\\" + name; }

std::string EngineTest::HostOf(const std::string& path) const { return HostPath(path.c_str()); }

bool EngineTest::Exists(const std::string& path) const {
  struct stat st;
  return lstat(HostOf(path).c_str(), &st) == 0;
}

Bytes EngineTest::Read(const std::string& path) const {
  std::ifstream in(HostOf(path), std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void EngineTest::Write(const std::string& path, const Bytes& bytes) const {
  std::string host = HostOf(path);
  fs::create_directories(fs::path(host).parent_path());
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void EngineTest::MakeFolder(const std::string& path) const { fs::create_directories(HostOf(path)); }

uint64_t EngineTest::LocalWriteTime(const std::string& path) const {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(path.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  FindClose(find);
  FILETIME local;
  FileTimeToLocalFileTime(&found.ftLastWriteTime, &local);
  return (static_cast<uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
}

void EngineTest::SetLocalWriteTime(const std::string& path, uint64_t local) const {
  uint64_t since = local - static_cast<uint64_t>(kLocalOffset) - kUnixEpoch;
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(since / 10000000);
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(since % 10000000 * 100);
  utimensat(AT_FDCWD, HostOf(path).c_str(), times, 0);
}

void EngineTest::SetReadOnly(const std::string& path, bool readOnly) const {
  fs::permissions(HostOf(path), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  readOnly ? fs::perm_options::remove : fs::perm_options::add);
}

bool EngineTest::IsReadOnly(const std::string& path) const {
  struct stat st;
  return stat(HostOf(path).c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

namespace {
std::vector<std::string> Below(const std::string& host, bool folders) {
  std::vector<std::string> found;
  std::error_code ec;
  if (!fs::is_directory(host, ec)) return found;
  for (auto it = fs::recursive_directory_iterator(host); it != fs::recursive_directory_iterator(); ++it) {
    bool folder = it->is_directory() && !it->is_symlink();
    if (folder != folders) continue;
    std::string name = it->path().lexically_relative(host).string();
    std::replace(name.begin(), name.end(), '/', '\\');
    found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}
}  // namespace

std::vector<std::string> EngineTest::FilesBelow(const std::string& folder) const {
  return Below(HostOf(folder), false);
}

std::vector<std::string> EngineTest::FoldersBelow(const std::string& folder) const {
  return Below(HostOf(folder), true);
}

void EngineTest::PlaceInstalled(const std::string& dest, const std::vector<int>& groups) {
  for (const PackedFile& f : files) {
    if (std::find(groups.begin(), groups.end(), f.group) == groups.end()) continue;
    std::string path = dest + "\\" + f.name;
    Write(path, f.bytes);
    SetLocalWriteTime(path, kBuildTime);
  }
  Write(dest + "\\Uninstal.exe", UninstallerImage(setupBytes, fixture));
  SetLocalWriteTime(dest + "\\Uninstal.exe", kBuildTime);
  MarkInstalled(groups);
  HostRegSetText(HKEY_LOCAL_MACHINE, kVersionKey, "Path", dest);
  freshInstall = 0;
}

std::string EngineTest::Reg(const std::string& key, const std::string& name) const {
  std::optional<HostRegValue> value = HostRegGetValue(HKEY_LOCAL_MACHINE, key, name);
  if (!value || value->data.empty()) return "";
  return std::string(value->data.begin(), value->data.end() - 1);
}

int64_t EngineTest::RegDword(const std::string& key, const std::string& name) const {
  std::optional<HostRegValue> value = HostRegGetValue(HKEY_LOCAL_MACHINE, key, name);
  if (!value || value->type != REG_DWORD || value->data.size() != 4) return -1;
  uint32_t number;
  std::memcpy(&number, value->data.data(), 4);
  return number;
}

bool EngineTest::RegHas(const std::string& key, const std::string& name) const {
  return HostRegGetValue(HKEY_LOCAL_MACHINE, key, name).has_value();
}

std::vector<std::string> EngineTest::BoxTexts() const {
  std::vector<std::string> texts;
  for (const HostMessageBox& box : HostMessageBoxes()) texts.push_back(box.text);
  return texts;
}
