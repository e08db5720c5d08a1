// The uninstall run: the record first, then every package file that is still
// as installed, the application's own files, the hand-over of Uninstal.exe to
// the cleanup program, and the emptied folders of the installation.
#include "engine/uninstall.h"

#include "core/appstate.h"
#include "core/paths.h"
#include "core/startup.h"
#include "engine/handover.h"
#include "engine/record.h"
#include "engine/runs.h"
#include "engine/runview.h"

void RunUninstall() {
  runView.beginWait();
  breakRequested = 0;
  BeginRun();
  RemoveInstallationRecord();
  freshInstall = 1;

  Text prefix = DestinationPrefix();
  uint64_t total = 0;
  for (int g = 0; g < kGroupCount; g++) total += packageHeader.groups[g].fileCount;
  uint64_t done = 0;
  for (int g = 0; g < kGroupCount; g++) {
    ListWalk walk = WalkGroupList(g);
    FileEntry entry;
    while (NextEntry(walk, &entry)) {
      Text path = EntryPath(prefix, entry);
      WIN32_FILE_ATTRIBUTE_DATA found;
      if (FindFile(path, &found)) DeleteUnchangedFile(path, found, entry.size);
      ShowProgress(++done, total);
    }
  }

  DeleteFileA((prefix + "Tovan.ini").Data());
  Text helpIndex = prefix + "Tovan.gid";
  SetFileAttributesA(helpIndex.Data(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(helpIndex.Data());
  Text uninstaller = prefix + "Uninstal.exe";
  if (!DeleteFileA(uninstaller.Data()) && uninstallMode) HandOverToCleanup(uninstaller);

  PruneEmptyFolders(destFolder);
  runView.endWait();
  runView.showPage(6);
}

namespace {

// Where the part of name that holds its first depth folders ends (at the
// separator behind them), or -1 when the name has fewer folders.
int FolderEnd(const FileEntry& entry, int depth) {
  for (int i = NextSeparator(entry.name, entry.nameLength, 0); i >= 0;
       i = NextSeparator(entry.name, entry.nameLength, i + 1))
    if (--depth == 0) return i;
  return -1;
}

int FolderDepth(const FileEntry& entry) {
  int depth = 0;
  for (int i = NextSeparator(entry.name, entry.nameLength, 0); i >= 0;
       i = NextSeparator(entry.name, entry.nameLength, i + 1))
    depth++;
  return depth;
}

bool SameBytes(const char* a, const char* b, int n) {
  for (int i = 0; i < n; i++)
    if (a[i] != b[i]) return false;
  return true;
}

// A plain folder: a junction is the user's link to somewhere else.
bool IsPlainFolder(const Text& path) {
  WIN32_FILE_ATTRIBUTE_DATA found;
  return FindFile(path, &found) && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Removes the folder of name up to end when it is empty, unless it or a folder
// above it in the destination is a junction: what lies behind one is not ours.
void RemoveListedFolder(const Text& prefix, const FileEntry& entry, int end) {
  Text path;
  for (int depth = 1;; depth++) {
    int cut = FolderEnd(entry, depth);
    path = prefix + Text::FromCStringN(entry.name, cut);
    if (!IsPlainFolder(path)) return;
    if (cut == end) break;
  }
  RemoveDirectoryA(path.Data());
}

}  // namespace

void PruneEmptyFolders(const Text& folder) {
  Text prefix = WithBackslash(folder);
  int deepest = 0;
  for (int g = 0; g < kGroupCount; g++) {
    ListWalk walk = WalkGroupList(g);
    FileEntry entry;
    while (NextEntry(walk, &entry)) {
      int depth = FolderDepth(entry);
      if (depth > deepest) deepest = depth;
    }
  }
  // All folders of one depth before those above them; the files of a folder
  // follow each other in a list, so each folder is tried about once.
  for (int depth = deepest; depth > 0; depth--) {
    for (int g = 0; g < kGroupCount; g++) {
      const char* previous = nullptr;
      int previousEnd = -1;
      ListWalk walk = WalkGroupList(g);
      FileEntry entry;
      while (NextEntry(walk, &entry)) {
        int end = FolderEnd(entry, depth);
        if (end < 0 || (end == previousEnd && SameBytes(entry.name, previous, end))) continue;
        previous = entry.name;
        previousEnd = end;
        RemoveListedFolder(prefix, entry, end);
      }
    }
  }
  // The folder itself, without the backslash; a drive's root stays (and "C:"
  // alone would name the drive's current folder).
  Text own = prefix.Left(prefix.Length() - 1);
  if (!(own.Length() == 2 && own.LastChar() == ':')) RemoveDirectoryA(own.Data());
}
