// Test-only DLL, copied under the names of DLLs that a program might load from
// its own folder. Loaded into a process, it leaves "<its own path>.loaded" beside
// itself, so that a test sees which of the copies were taken.
#include "core/platform.h"

extern "C" BOOL WINAPI MarkerEntry(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  static const char kSuffix[] = ".loaded";
  char path[MAX_PATH + sizeof kSuffix];
  DWORD n = GetModuleFileNameA(instance, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return TRUE;
  for (DWORD i = 0; i < sizeof kSuffix; i++) path[n + i] = kSuffix[i];
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return TRUE;
}
