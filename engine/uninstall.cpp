// The uninstall run: the record first, then every package file that is still
// as installed, the application's own files, the hand-over of Uninstal.exe to
// the cleanup program, and the emptied folders.
#include "engine/uninstall.h"

#include "core/appstate.h"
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
      WIN32_FIND_DATAA found;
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

void PruneEmptyFolders(const Text& folder) {
  Text prefix = WithBackslash(folder);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((prefix + "*.*").Data(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // A junction leads out of the folder: what lies behind it is not ours.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        Text name = Text::FromCString(found.cFileName);
        if (name.Length() != 0 && name != "." && name != "..") PruneEmptyFolders(prefix + name);
      }
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  RemoveDirectoryA(prefix.Left(prefix.Length() - 1).Data());
}
