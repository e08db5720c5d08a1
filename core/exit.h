// The single way out of the program, and the start of a pending program.
#pragma once

#include "core/text.h"

// Starts the pending program if there is one and then lets go of its file
// (pendingImage), deletes the palette, destroys the memory manager's heap and
// ends the process with exit code 0.
[[noreturn]] void ExitProgram();

// Starts another program without waiting for it, in currentFolder (empty: the
// caller's); leading blanks are trimmed and an empty command line starts nothing.
// Failures are not reported.
void StartProgram(const Text& commandLine, const Text& currentFolder);
