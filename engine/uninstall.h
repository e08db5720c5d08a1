// The uninstall run.
#pragma once

#include "core/text.h"

// Removes the record, the unchanged package files, the emptied folders, hands
// Uninstal.exe to the cleanup program when it cannot be deleted, and shows page 6.
void RunUninstall();

// Removes the empty folders of the installation in folder: the folders on the
// paths of the listed files of all nine groups, deepest first (by the rule of
// engine/listedfolders.h), then folder itself unless it is a link. Nothing else
// is looked at, so other programs' and the user's empty folders stay, also when
// folder is a drive's root or holds other programs.
void PruneEmptyFolders(const Text& folder);
