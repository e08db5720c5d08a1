// The uninstall run: the record first, then every package file that is still
// as installed, the application's own files, the hand-over of Uninstal.exe to
// the cleanup program, and the emptied folders of the installation.
#include "engine/uninstall.h"

#include "core/appstate.h"
#include "core/startup.h"
#include "engine/handover.h"
#include "engine/listedfolders.h"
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
      if (FindFile(path, &found) && !BehindLink(prefix, entry)) DeleteUnchangedFile(path, found, entry.size);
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

void PruneEmptyFolders(const Text& folder) {
  ForgetListedFolders();  // looked at afresh: a folder may have changed since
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
  // alone would name the drive's current folder), and so does a link that the
  // user chose as the destination.
  Text own = prefix.Left(prefix.Length() - 1);
  if (own.Length() == 2 && own.LastChar() == ':') return;
  DWORD attributes = GetFileAttributesA(own.Data());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveDirectoryA(own.Data());
}
