// The single way out of the program, and the start of a pending program.
#pragma once

#include "core/text.h"

// Starts the pending program if there is one and then lets go of its file
// (pendingImage), writes the exit code to the log when there is one, deletes
// the palette, destroys the memory manager's heap and ends the process with the
// exit code (0 unless SetExitCode changed it).
[[noreturn]] void ExitProgram();

// The code ExitProgram ends the process with (core/switches.h, ExitCode).
void SetExitCode(uint32_t code);
uint32_t CurrentExitCode();

// Starts another program without waiting for it, in currentFolder (empty: the
// caller's); leading blanks are trimmed and an empty command line starts nothing.
// Failures are not reported.
void StartProgram(const Text& commandLine, const Text& currentFolder);
