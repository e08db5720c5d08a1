// Host tests of the installation engine: a sandbox folder standing for the
// drives, a setup program whose package holds real XCD streams (packed by the
// project's encoder), the shell folders and uninstall list of a Windows user, the
// cleanup program's resource, and a recorder of what the runs show.
//
// Paths in the tests are Windows paths: "C:\..." and "D:\..." lie in the sandbox;
// "Q:" is a drive that does not exist.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/host/support/program_state.h"
#include "tests/host/support/setup_fixture.h"

typedef std::vector<uint8_t> Bytes;

// What the runs showed through the run view, in order.
struct RunRecord {
  std::vector<std::string> statuses;
  std::vector<std::string> fileNames;
  std::vector<int> positions;
  std::vector<int> pages;
  int focusCancel = 0;
  int waitDepth = 0;  // open BeginWait brackets
  int waitBegins = 0;
  // Called with every file name the run shows, before it works on that file.
  std::function<void(const std::string&)> onFileName;
};
RunRecord& Recorded();

struct PackedFile {
  int group;
  std::string name;  // relative to the destination folder, backslashes
  Bytes bytes;
};

// The local FILETIME of the package build, and the local time zone's offset.
const uint64_t kBuildTime = 0x01DD818B7DAE6000ull;  // 2026-12-01 12:00:00
const int64_t kLocalOffset = 36000000000ll;           // local time = UTC + 1 hour
const uint64_t kHour = 36000000000ull;

// The destination folder the tests start with (destFolder).
const char kDest[] = "D:\\Tovan";

// Bytes that pack a little but not to nothing: a text with a counter in it.
Bytes SampleBytes(size_t size, int seed);

class EngineTest : public ProgramTest {
 public:
  void SetUp() override;
  void TearDown() override;

  // The package: files by group. BuildSetup packs them (streams[g] replaces a
  // group's packed stream when set), writes the program file at path, points
  // ownPath at it and reads its package as the wizard would.
  std::vector<PackedFile> files;
  std::vector<Bytes> streams = std::vector<Bytes>(9);
  SetupFixture fixture;
  Bytes setupBytes;
  void BuildSetup(const std::string& path = "C:\\Setup\\Setup.exe");
  Bytes PackGroup(int g) const;  // the group's files, packed

  // Selection: exactly these groups selected / installed.
  void Select(const std::vector<int>& groups);
  void MarkInstalled(const std::vector<int>& groups);

  // A file's path in kDest, by its name relative to it.
  std::string PathOf(const std::string& name) const;

  // Files in the sandbox, by Windows path.
  std::string HostOf(const std::string& path) const;
  bool Exists(const std::string& path) const;
  Bytes Read(const std::string& path) const;
  void Write(const std::string& path, const Bytes& bytes) const;
  void MakeFolder(const std::string& path) const;
  uint64_t LocalWriteTime(const std::string& path) const;  // as the program sees it
  void SetLocalWriteTime(const std::string& path, uint64_t local) const;
  void SetReadOnly(const std::string& path, bool readOnly) const;
  bool IsReadOnly(const std::string& path) const;
  // Every file below a folder, relative, with '\\'.
  std::vector<std::string> FilesBelow(const std::string& folder) const;
  std::vector<std::string> FoldersBelow(const std::string& folder) const;

  // The install as done: every file of the groups unpacked with the build time,
  // Uninstal.exe, the registry's record of the groups (the groups installed).
  void PlaceInstalled(const std::string& dest, const std::vector<int>& groups);

  // Registry values under HKLM, "" when missing.
  std::string Reg(const std::string& key, const std::string& name) const;
  bool RegHas(const std::string& key, const std::string& name) const;
  // A REG_DWORD value under HKLM; -1 when missing or of another type.
  int64_t RegDword(const std::string& key, const std::string& name) const;

  // Message boxes shown so far: texts and captions.
  std::vector<std::string> BoxTexts() const;

  std::string root;  // the sandbox folder
};

// The cleanup program's resource as the tests register it: a 600-byte head, the
// file area ("FILE" * 128), four zero bytes, the folder area ("PATH" * 128), a tail.
Bytes CleanupImage();
const size_t kCleanupFileArea = 600;
const size_t kCleanupFolderArea = 600 + 512 + 4;

extern const char kVersionKey[];
extern const char kProductKey[];
extern const char kUninstallList[];
extern const char kUninstallEntry[];
