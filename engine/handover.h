// The hand-over to the cleanup program: a running uninstaller cannot delete its
// own file, so a patched copy of the cleanup program deletes it, and then the
// destination folder, once the uninstaller has ended.
#pragma once

#include "core/text.h"

enum {
  kCleanupResourceId = 582,
  kCleanupAreaSize = 512,  // each of the two text areas, its NUL included
  kTempPathRoom = 200,
};

// Writes the cleanup program, patched with uninstallerPath and destFolder, as a
// new file under the first free "~TEMP<n>.EXE" of the temporary folder, checks
// its bytes and holds it open against changes (pendingImage), and makes it
// pendingProgram, to start in that folder (pendingFolder).
// Nothing when a text does not fit its area, no name is free or the copy
// cannot be written whole and checked.
void HandOverToCleanup(const Text& uninstallerPath);
