#include "engine/listedfolders.h"

#include "engine/runs.h"

namespace {

// The folders known to be plain in this run: the leading part of a listed name
// down to its knownDepth-th folder (the run's prefix before it), and where each
// of those folders ends in it. Plain bytes, no text: a name has at most 255
// bytes, and so fewer separators.
char knownPlain[256];
int knownEnds[256];
int knownDepth = 0;

enum FolderState { kPlain, kMissing, kLink };

// Whether the entry lies in the deepest known folder or below it: its name
// begins with the known part, and a folder of it ends where that part ends.
bool BeginsWithKnown(const FileEntry& entry) {
  if (knownDepth == 0) return false;
  int last = knownEnds[knownDepth - 1];
  int lastStart = knownDepth > 1 ? knownEnds[knownDepth - 2] + 1 : 0;
  return last < entry.nameLength && SameBytes(knownPlain, entry.name, last) && NextFolderEnd(entry, lastStart) == last;
}

// The folders of the entry's name from the top down to the one that ends at
// end (all of them when end is no FolderEnd): kPlain when each exists and is no
// reparse point, else what the first other one is. The files of a folder follow
// each other in a list, so mostly the name begins with all the known folders;
// otherwise a folder is known when every folder above it is, it ends where the
// known one of its depth ends, and the bytes since the folder above agree.
FolderState FoldersUpTo(const Text& prefix, const FileEntry& entry, int end) {
  bool known = true;
  int from = 0;
  int depth = 0;
  if (BeginsWithKnown(entry)) {
    depth = knownDepth;
    from = knownEnds[depth - 1] + 1;
    if (end < from) return kPlain;
  }
  for (int cut = NextFolderEnd(entry, from); cut >= 0; cut = NextFolderEnd(entry, from)) {
    known = known && depth < knownDepth && knownEnds[depth] == cut &&
            SameBytes(knownPlain + from, entry.name + from, cut - from);
    if (!known) {
      WIN32_FILE_ATTRIBUTE_DATA found;
      if (!FindFile(prefix + Text::FromCStringN(entry.name, cut), &found) ||
          !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return kMissing;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return kLink;
      for (int i = from; i < cut; i++) knownPlain[i] = entry.name[i];
      knownEnds[depth] = cut;
      knownDepth = depth + 1;
    }
    depth++;
    from = cut + 1;
    if (cut == end) break;
  }
  return kPlain;
}

}  // namespace

int FolderEnd(const FileEntry& entry, int depth) {
  int cut = -1;
  while (depth-- > 0)
    if ((cut = NextFolderEnd(entry, cut + 1)) < 0) return -1;
  return cut;
}

int FolderDepth(const FileEntry& entry) {
  int depth = 0;
  for (int cut = NextFolderEnd(entry, 0); cut >= 0; cut = NextFolderEnd(entry, cut + 1)) depth++;
  return depth;
}

void ForgetListedFolders() { knownDepth = 0; }

bool BehindLink(const Text& prefix, const FileEntry& entry) {
  return FoldersUpTo(prefix, entry, entry.nameLength) == kLink;
}

bool RemoveListedFolder(const Text& prefix, const FileEntry& entry, int end) {
  if (FoldersUpTo(prefix, entry, end) != kPlain) return false;
  if (!RemoveDirectoryA((prefix + Text::FromCStringN(entry.name, end)).Data())) return false;
  // Gone: what is known ends at the folder above it (FoldersUpTo has just made
  // the folders down to it known).
  for (int depth = 0; depth < knownDepth; depth++)
    if (knownEnds[depth] == end) knownDepth = depth;
  return true;
}
