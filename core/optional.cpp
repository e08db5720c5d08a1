#include "core/optional.h"

#include "core/dllsearch.h"

DiskFreeSpaceExProc diskFreeSpaceEx = nullptr;
FileAttributesExProc fileAttributesEx = nullptr;
ShellWindowProc shellWindow = nullptr;
OpenProcessTokenProc openProcessToken = nullptr;
TokenInformationProc tokenInformation = nullptr;
LookupPrivilegeValueProc lookupPrivilegeValue = nullptr;
AdjustTokenPrivilegesProc adjustTokenPrivileges = nullptr;

void LoadOptionalCalls() {
  HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  HMODULE user = GetModuleHandleA("USER32.DLL");
  HMODULE advapi = GetModuleHandleA("ADVAPI32.DLL");

  // GetDiskFreeSpaceExA only where the system is known to have it: Windows 95
  // from OSR2 (build above 1000) and NT.
  OSVERSIONINFOA version;
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) version.dwPlatformId = 0;
  if ((version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && LOWORD(version.dwBuildNumber) > 1000) ||
      version.dwPlatformId == VER_PLATFORM_WIN32_NT)
    diskFreeSpaceEx = ProcAddress<DiskFreeSpaceExProc>(kernel, "GetDiskFreeSpaceExA");
  else
    diskFreeSpaceEx = nullptr;

  fileAttributesEx = ProcAddress<FileAttributesExProc>(kernel, "GetFileAttributesExA");
  shellWindow = ProcAddress<ShellWindowProc>(user, "GetShellWindow");
  openProcessToken = ProcAddress<OpenProcessTokenProc>(advapi, "OpenProcessToken");
  tokenInformation = ProcAddress<TokenInformationProc>(advapi, "GetTokenInformation");
  lookupPrivilegeValue = ProcAddress<LookupPrivilegeValueProc>(advapi, "LookupPrivilegeValueA");
  adjustTokenPrivileges = ProcAddress<AdjustTokenPrivilegesProc>(advapi, "AdjustTokenPrivileges");
}
