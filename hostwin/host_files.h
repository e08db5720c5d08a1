// Host build only: file-system controls for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The host path that a Windows path stands for (backslashes to slashes, drive roots).
std::string HostPath(const char* windowsPath);
// Paths "X:\..." map below this folder.
void HostSetDriveRoot(char drive, const std::string& folder);
// Paths "\..." then lie on this drive (0, the default: they are host paths).
void HostSetCurrentDrive(char drive);
// What GetTempPathA reports (a Windows-style path ending in a separator).
void HostSetTempPath(const std::string& path);
// A drive with a FAT file system: it keeps last-write times in local time and in
// 2-second steps, so SetFileTime rounds them up to the next even second (the
// system's convention: a copy is never older than its original).
void HostSetFatDrive(char drive, bool fat);

// The free bytes that GetDiskFreeSpaceExA and GetDiskFreeSpaceA report for every
// drive; -1 (the default): the host file system's.
void HostSetFreeBytes(int64_t bytes);

// Faults: a counter n > 0 makes the n-th following call of that kind fail
// (counting down; 0 means no fault). lockedPath (a host path) is in use, as a
// running program's file: it can be neither deleted nor opened for writing.
struct HostFileFaults {
  int failCreate = 0;
  int failRead = 0;
  int shortRead = 0;
  int failWrite = 0;
  int shortWrite = 0;
  int failSeek = 0;  // SetFilePointer
  std::string lockedPath;
  // Called with the host path at the start of every CreateFileA, before the
  // call looks at the file: another program acting between a look and a create.
  std::function<void(const std::string& path)> beforeCreate;
};
HostFileFaults& HostFaults();
void HostResetFiles();

// Moves that MoveFileExA was asked to make at the next restart, in order (the
// new name is empty for a deletion).
struct HostMoveAtRestart {
  std::string existingName;
  std::string newName;
};
std::vector<HostMoveAtRestart>& HostMovesAtRestart();

// Files opened by CreateFileA and not yet closed; HostCloseAllFiles closes them
// (for a test process that caught the program's exit while a file was open).
int HostOpenFileCount();
void HostCloseAllFiles();
