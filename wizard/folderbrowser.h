// The Browse button of the selection page: the system's Save dialog turned into a
// folder picker.
#pragma once

#include "core/platform.h"

// Lets the user pick the destination folder; the confirmed name, repaired into an
// absolute path, becomes destFolder. The focus returns to Browse.
void BrowseFolder();

// Moves window so that its centre lies on the centre of reference, or of the
// desktop's work area when reference is null.
void CentreWindow(HWND window, HWND reference);
