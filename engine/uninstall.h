// The uninstall run.
#pragma once

#include "core/text.h"

// Removes the record, the unchanged package files, the emptied folders, hands
// Uninstal.exe to the cleanup program when it cannot be deleted, and shows page 6.
void RunUninstall();

// Removes every empty folder below folder, bottom-up, and folder itself when empty.
void PruneEmptyFolders(const Text& folder);
