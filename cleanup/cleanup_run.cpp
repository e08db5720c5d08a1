#include "cleanup/cleanup_run.h"

#include "core/platform.h"

static const DWORD kPauseMs = 500;
static const int kFileAttempts = 20;
static const int kFolderAttempts = 10;

// The destination folder may be a link that the user made (a junction to
// another drive, say): the uninstall run deleted through it, but the link is the
// user's and stays.
static bool IsLink(const char* folder) {
  DWORD attributes = GetFileAttributesA(folder);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void RunCleanup(const char* file, const char* folder) {
  // A process keeps its current folder in use, and the one this program may have
  // inherited is the folder it is to remove. The temporary folder holds the
  // program's own file, so it exists.
  char temp[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof temp, temp);
  if (length > 0 && length < sizeof temp) SetCurrentDirectoryA(temp);

  // Each file attempt follows a pause, which gives the exiting uninstaller time
  // to end. The read-only attribute is cleared before every attempt.
  int attempts = kFileAttempts;
  do {
    Sleep(kPauseMs);
    SetFileAttributesA(file, FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileA(file)) break;
  } while (--attempts > 0);

  // The folder attempts left over from the file loop add to the folder's own.
  attempts += kFolderAttempts;
  while (attempts > 0 && !IsLink(folder)) {
    if (RemoveDirectoryA(folder)) break;
    Sleep(kPauseMs);
    attempts--;
  }

  // A running program cannot delete its own file: the system deletes it at the
  // next restart, so that no copies pile up in the temporary folder. Windows 95
  // cannot do that; the file then stays.
  char own[MAX_PATH + 1];
  length = GetModuleFileNameA(nullptr, own, sizeof own);
  if (length > 0 && length < sizeof own) MoveFileExA(own, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}
