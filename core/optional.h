// System calls that not every Windows version has. They are looked up once, at
// start-up, in one place (LoadOptionalCalls); each is null where the system
// lacks it, and the caller then does without or takes an older way.
#pragma once

#include "core/platform.h"

typedef BOOL(WINAPI* DiskFreeSpaceExProc)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
typedef BOOL(WINAPI* FileAttributesExProc)(LPCSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID data);
typedef HWND(WINAPI* ShellWindowProc)();
typedef BOOL(WINAPI* OpenProcessTokenProc)(HANDLE process, DWORD access, PHANDLE token);
typedef BOOL(WINAPI* TokenInformationProc)(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information,
                                           DWORD length, PDWORD returned);
typedef BOOL(WINAPI* LookupPrivilegeValueProc)(LPCSTR system, LPCSTR name, PLUID luid);
typedef BOOL(WINAPI* AdjustTokenPrivilegesProc)(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState,
                                                DWORD length, PTOKEN_PRIVILEGES previousState, PDWORD returned);

// kernel32: Windows 95 OSR2 and NT 4 on
extern DiskFreeSpaceExProc diskFreeSpaceEx;
// kernel32: Windows 98 and NT 4 on
extern FileAttributesExProc fileAttributesEx;
// user32: Windows 2000 on
extern ShellWindowProc shellWindow;
// advapi32: the NT line; Windows 95 has no accounts
extern OpenProcessTokenProc openProcessToken;
extern TokenInformationProc tokenInformation;
extern LookupPrivilegeValueProc lookupPrivilegeValue;
extern AdjustTokenPrivilegesProc adjustTokenPrivileges;

// Looks them all up in the system DLLs that the program imports (already loaded,
// so GetModuleHandleA finds them; nothing is loaded by name).
void LoadOptionalCalls();
