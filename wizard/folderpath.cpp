#include "wizard/folderpath.h"

#include "core/paths.h"

void SplitDestination(const Text& destination, Text* folder, Text* name) {
  int slash = LastSeparator(destination);
  if (slash < 0) {
    *folder = Text();
    *name = destination;
    return;
  }
  *folder = destination;
  folder->Delete(slash, destination.Length() - slash);
  *name = destination.Right(destination.Length() - slash - 1);
}

Text RepairFolderPath(const Text& chosen) {
  Text path = chosen;
  path.StripPathChars();
  path.TrimLeft();
  path.TrimRight();
  if (path.Length() < 2 || path.Data()[1] != ':') path = "c:" + path;
  if (path.Length() < 3 || path.Data()[2] != '\\') path = (path.Left(2) + '\\') + path.Right(path.Length() - 2);
  // Again: a colon that now stands behind the inserted backslash goes too.
  path.StripPathChars();
  if (EndsInSeparator(path)) path += "Tovan";
  return path;
}

POINT CentredPosition(const RECT& reference, const RECT& window) {
  POINT corner;
  corner.x = (reference.left + reference.right) / 2 - (window.right - window.left) / 2;
  corner.y = (reference.top + reference.bottom) / 2 - (window.bottom - window.top) / 2;
  return corner;
}
