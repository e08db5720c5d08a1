// The cleanup program's work, apart from its entry point and its text areas so
// that host tests can run it.
#pragma once

// Moves to the temporary folder, then deletes file (retrying while the exiting
// uninstaller still holds it) and removes folder (retrying while it is not empty;
// never when it is a link), and has its own file deleted at the next restart.
void RunCleanup(const char* file, const char* folder);
