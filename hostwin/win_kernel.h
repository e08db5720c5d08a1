// Host build: kernel32 process, module, version, language, resource and string calls.
#pragma once

#include "hostwin/win_types.h"

// Processes and modules
typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved, lpDesktop, lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow, cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess, hThread;
  DWORD dwProcessId, dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize, dwMajorVersion, dwMinorVersion, dwBuildNumber, dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFOA, *LPOSVERSIONINFOA;

#define CREATE_DEFAULT_ERROR_MODE 0x04000000
#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOOPENFILEERRORBOX 0x8000
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define CP_ACP 0
#define ERROR_FILE_EXISTS 80L

[[noreturn]] void ExitProcess(UINT exitCode);
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
BOOL CloseHandle(HANDLE handle);
BOOL SetCurrentDirectoryA(LPCSTR pathName);
HMODULE GetModuleHandleA(LPCSTR moduleName);
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
HMODULE LoadLibraryA(LPCSTR fileName);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
BOOL SetDefaultDllDirectories(DWORD flags);
BOOL SetDllDirectoryA(LPCSTR path);
BOOL GetVersionExA(LPOSVERSIONINFOA info);
UINT SetErrorMode(UINT mode);
LANGID GetUserDefaultLangID();
DWORD GetLastError();
void SetLastError(DWORD error);
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_DISK_FULL 112L
void Sleep(DWORD milliseconds);
DWORD GetTickCount();

// Strings
int lstrlenA(LPCSTR s);
LPSTR CharUpperA(LPSTR s);
BOOL IsDBCSLeadByte(BYTE testChar);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount,
                        LPWSTR wide, int wideCount);
int MulDiv(int number, int numerator, int denominator);

// Resources of the program's own module
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
#define RT_CURSOR MAKEINTRESOURCEA(1)
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
