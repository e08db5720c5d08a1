// The folder browser's text work: where the dialog opens, and how the name the
// user confirms becomes an absolute folder path. folderbrowser.cpp runs the dialog.
#pragma once

#include "core/platform.h"
#include "core/text.h"

// The folder the dialog opens in (destination up to its last backslash, empty
// without one) and the name it offers (the rest, or the whole text).
void SplitDestination(const Text& destination, Text* folder, Text* name);

// The confirmed name as a folder path: characters that may not stand in a path
// removed, blanks trimmed, "c:" in front when it has no drive, a backslash after
// the drive when it lacks one, and "Tovan" behind a bare drive root.
Text RepairFolderPath(const Text& chosen);

// The top left corner that centres a window of rectangle window on the centre of
// rectangle reference (each halving truncated toward zero).
POINT CentredPosition(const RECT& reference, const RECT& window);
