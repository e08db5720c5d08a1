// Folder creation for the install run, the uninstaller image and the record.
#include "engine/install.h"

#include "core/paths.h"

namespace {

// Blanks and control bytes off both ends, then trailing separators (and the
// blanks before them).
Text TrimFolderPath(const Text& path) {
  Text folder = path;
  folder.TrimLeft();
  folder.TrimRight();
  while (EndsInSeparator(folder)) {
    folder.Delete(folder.Length() - 1, 1);
    folder.TrimRight();
  }
  return folder;
}

}  // namespace

bool CreateOneFolder(const Text& path) {
  Text folder = TrimFolderPath(path);
  if (folder.Length() == 0) return true;
  if (CreateDirectoryA(folder.Data(), nullptr)) return true;
  DWORD attributes = GetFileAttributesA(folder.Data());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateFolderPath(const Text& path) {
  if (CreateOneFolder(path)) return true;
  Text full = TrimFolderPath(path);

  // Up to the nearest folder that exists (or can be made).
  Text known = full;
  for (;;) {
    int cut = LastSeparator(known);
    if (cut < 0) break;
    known = known.Left(cut);
    if (CreateOneFolder(known)) break;
  }

  // Down again, one folder name at a time.
  while (known.Length() < full.Length()) {
    known += '\\';
    Text rest = full.Mid(known.Length(), full.Length());
    int slash = NextSeparator(rest.Data(), rest.Length(), 0);
    if (slash < 0) break;
    known += rest.Left(slash);
    if (!CreateOneFolder(known)) return false;
  }
  return CreateOneFolder(full);
}
