// The cleanup program: deletes the uninstaller and then the destination folder
// after the uninstaller has exited, since a running program cannot delete its
// own file. No window, no command line, no runtime; kernel32 only. Its work is
// RunCleanup (cleanup_run.cpp); this file holds the entry point and the input.
//
// Its input is two text areas in its own image. The uninstall run finds them in a
// copy of this file by their marker content (the first "FILEFILE" and the first
// "PATHPATH" in the file) and writes a path and a NUL at the start of each.
// The post-link check (cmake/check_cleanup.cmake) proves that the shipped file
// has them where the uninstall run looks for them.
#include "cleanup/cleanup_run.h"
#include "core/platform.h"

// The marker content is spelled out as single characters: a string literal
// would also put the marker into read-only data, possibly ahead of the areas.
#define CLEANUP_X2(...) __VA_ARGS__, __VA_ARGS__
#define CLEANUP_X8(...) CLEANUP_X2(CLEANUP_X2(CLEANUP_X2(__VA_ARGS__)))
#define CLEANUP_X128(...) CLEANUP_X2(CLEANUP_X8(CLEANUP_X8(__VA_ARGS__)))
#define CLEANUP_FILE_MARK 'F', 'I', 'L', 'E'
#define CLEANUP_PATH_MARK 'P', 'A', 'T', 'H'

struct CleanupAreas {
  char file[512];       // path of the file to delete
  char fileEnd[4];      // zero: ends the file text while the area is unpatched
  char folder[512];     // path of the folder to remove
  char folderEnd[4];    // zero: ends the folder text while the area is unpatched
};

// Writable initialised data, so that it is stored in the file exactly as read,
// and visible outside this file, so that the compiler cannot fold its contents.
// The check finds it in the link map by this name.
extern "C" CleanupAreas CleanupPatchAreas;
CleanupAreas CleanupPatchAreas = {
  {CLEANUP_X128(CLEANUP_FILE_MARK)},
  {0, 0, 0, 0},
  {CLEANUP_X128(CLEANUP_PATH_MARK)},
  {0, 0, 0, 0},
};

extern "C" void WINAPI CleanupEntry() {
  RunCleanup(CleanupPatchAreas.file, CleanupPatchAreas.folder);
  ExitProcess(0);
}
