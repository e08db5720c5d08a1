#include "engine/runs.h"

#include "core/appstate.h"
#include "core/optional.h"
#include "engine/listedfolders.h"
#include "engine/pacing.h"

namespace {
const uint64_t kOneHour = 36000000000ull;  // FILETIME units of 100 ns

uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
}  // namespace

void BeginRun() {
  BeginPacing();
  ForgetListedFolders();
}

Text DestinationPrefix() { return WithBackslash(destFolder); }

ListWalk WalkGroupList(int g) {
  const ByteBuffer& list = currentGroups[g].fileList;
  ListWalk walk;
  walk.next = list.start;
  walk.end = list.end;
  walk.left = packageHeader.groups[g].fileCount;
  return walk;
}

bool NextEntry(ListWalk& walk, FileEntry* entry) {
  if (walk.left == 0) return false;
  uint32_t room = static_cast<uint32_t>(walk.end - walk.next);
  if (room < kFileEntryHeadSize || room - kFileEntryHeadSize < walk.next[8]) {
    walk.left = 0;
    return false;
  }
  walk.next = TakeFileEntry(walk.next, entry);
  walk.left--;
  return true;
}

Text EntryPath(const Text& prefix, const FileEntry& entry) {
  return prefix + Text::FromCStringN(entry.name, entry.nameLength);
}

bool IsUnchangedFile(const WIN32_FILE_ATTRIBUTE_DATA& found, uint32_t listedSize) {
  if (found.nFileSizeLow != listedSize) return false;
  FILETIME local;
  if (!FileTimeToLocalFileTime(&found.ftLastWriteTime, &local)) return false;
  uint64_t t = Ticks(local);
  uint64_t build = Ticks(packageHeader.buildTime);
  return build == t || build == t + kOneHour || build == t - kOneHour;
}

bool FindFile(const Text& path, WIN32_FILE_ATTRIBUTE_DATA* found) {
  // Windows 95 lacks GetFileAttributesExA; there FindFirstFileA tells.
  if (fileAttributesEx) return fileAttributesEx(path.Data(), GetFileExInfoStandard, found) != 0;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(path.Data(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  found->dwFileAttributes = data.dwFileAttributes;
  found->ftCreationTime = data.ftCreationTime;
  found->ftLastAccessTime = data.ftLastAccessTime;
  found->ftLastWriteTime = data.ftLastWriteTime;
  found->nFileSizeHigh = data.nFileSizeHigh;
  found->nFileSizeLow = data.nFileSizeLow;
  return true;
}

bool DeleteUnchangedFile(const Text& path, const WIN32_FILE_ATTRIBUTE_DATA& found, uint32_t listedSize) {
  if (!IsUnchangedFile(found, listedSize)) return false;
  if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path.Data(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileA(path.Data()) != 0;
}

int32_t ProgressPosition(uint64_t done, uint64_t total) {
  if (total == 0) return 0;
  if (done > total) done = total;
  // done * 128 + total / 2 must not overflow: give up low bits of both alike.
  while (total > (~0ull >> 8)) {
    total >>= 1;
    done >>= 1;
  }
  return static_cast<int32_t>((done * kProgressRange + total / 2) / total);
}

void ShowProgress(uint64_t done, uint64_t total) {
  ShowPosition(ProgressPosition(done, total));
  PumpWhenDue();
}
