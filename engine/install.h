// The install run: removal of deselected groups (change mode), then extraction of
// the selected groups that are not installed yet, with the uninstaller image in a
// first installation and the installation record at the end.
#pragma once

#include "core/text.h"

// Brings the destination folder in line with the selection of currentGroups and
// ends by switching the page through runView: 5 when done, 2 after a failure or
// a break.
void RunInstall();

// One folder; true when it was made or already exists (trailing blanks and
// backslashes ignored; an empty path counts as made).
bool CreateOneFolder(const Text& path);

// A folder with all its missing parents.
bool CreateFolderPath(const Text& path);
