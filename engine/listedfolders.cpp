#include "engine/listedfolders.h"

#include "engine/runs.h"

namespace {

// The deepest folder known to be plain in this run, as the leading part of a
// listed name up to a separator (the run's prefix before it); every folder above
// it is plain too. Plain bytes, no text: a name is at most 255 bytes long.
char knownPlain[256];
int knownLength = 0;

void KnowPlain(const FileEntry& entry, int end) {
  for (int i = 0; i < end; i++) knownPlain[i] = entry.name[i];
  knownLength = end;
}

enum FolderState { kPlain, kMissing, kLink };

// Whether the folder of the entry's name up to end is knownPlain or one above
// it. Both end at separators of listed names, so when their bytes agree up to
// end, the byte there in knownPlain stands where a character begins.
bool KnownPlain(const FileEntry& entry, int end) {
  if (knownLength < end || (knownLength > end && knownPlain[end] != '\\' && knownPlain[end] != '/')) return false;
  for (int i = 0; i < end; i++)
    if (knownPlain[i] != entry.name[i]) return false;
  return true;
}

// The folders of the entry's name from the top down to the one that ends at
// end (all of them when end is no FolderEnd): kPlain when each exists and is no
// reparse point, else what the first other one is.
FolderState FoldersUpTo(const Text& prefix, const FileEntry& entry, int end) {
  for (int depth = 1;; depth++) {
    int cut = FolderEnd(entry, depth);
    if (cut < 0) return kPlain;
    if (!KnownPlain(entry, cut)) {
      WIN32_FILE_ATTRIBUTE_DATA found;
      if (!FindFile(prefix + Text::FromCStringN(entry.name, cut), &found) ||
          !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return kMissing;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return kLink;
      KnowPlain(entry, cut);
    }
    if (cut == end) return kPlain;
  }
}

// The FolderEnd of the folder above the one that ends at end; 0 for a folder
// at the top.
int ParentEnd(const FileEntry& entry, int end) {
  int parent = 0;
  for (int depth = 1;; depth++) {
    int cut = FolderEnd(entry, depth);
    if (cut < 0 || cut >= end) return parent;
    parent = cut;
  }
}

}  // namespace

int FolderEnd(const FileEntry& entry, int depth) {
  for (int i = 0; i < entry.nameLength; i++)
    if ((entry.name[i] == '\\' || entry.name[i] == '/') && --depth == 0) return i;
  return -1;
}

int FolderDepth(const FileEntry& entry) {
  int depth = 0;
  for (int i = 0; i < entry.nameLength; i++)
    if (entry.name[i] == '\\' || entry.name[i] == '/') depth++;
  return depth;
}

void ForgetListedFolders() { knownLength = 0; }

bool BehindLink(const Text& prefix, const FileEntry& entry) {
  return FoldersUpTo(prefix, entry, entry.nameLength) == kLink;
}

bool RemoveListedFolder(const Text& prefix, const FileEntry& entry, int end) {
  if (FoldersUpTo(prefix, entry, end) != kPlain) return false;
  if (!RemoveDirectoryA((prefix + Text::FromCStringN(entry.name, end)).Data())) return false;
  // Gone: what is known ends at the folder above it.
  if (KnownPlain(entry, end)) knownLength = ParentEnd(entry, end);
  return true;
}
