// Host build only: the controls through which tests configure and observe hostwin.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostwin/win32.h"

// ExitProcess does not end a test process: it calls the exit hook, which by
// default throws HostExit so that a test can catch the end of the program.
struct HostExit {
  unsigned code;
};
void HostSetExitHook(std::function<void(unsigned)> hook);  // empty: back to the default

// Message boxes: every call is recorded; answers come from a script, in order.
// With the script empty a box answers IDOK (IDCANCEL for MB_RETRYCANCEL).
struct HostMessageBox {
  HWND owner;
  std::string text;     // bytes as passed (code page 1250)
  std::string caption;
  unsigned style;
};
void HostScriptMessageBoxes(std::vector<int> answers);
std::vector<HostMessageBox>& HostMessageBoxes();
// Called with every box after it is recorded and before it is answered, so that a
// test can act while the user looks at it (put a missing file back, say).
void HostSetMessageBoxHook(std::function<void(const HostMessageBox&)> hook);

// Local time = UTC + this offset, in 100 ns units (FileTimeToLocalFileTime and
// LocalFileTimeToFileTime).
void HostSetLocalTimeOffset(int64_t offset100ns);

// Resources of the "program's own module": bytes registered by id and type.
// type is a numeric type (RT_BITMAP ...) or a name such as "EXE".
void HostRegisterResource(int id, LPCSTR type, std::vector<uint8_t> bytes);
bool HostRegisterResourceFile(int id, LPCSTR type, const std::string& path);
void HostClearResources();

// The program's own file name as GetModuleFileNameA reports it ("" makes it fail).
void HostSetModuleFileName(const std::string& path);

// DLLs loaded by LoadLibraryA (KERNEL32.DLL, always there, aside), as the
// Windows paths they came from, in order; the system folder is C:\WINDOWS\system32.
std::vector<std::string> HostLoadedModules();
// The caller's current folder (a Windows path), as SetCurrentDirectoryA sets it but
// unchecked: searched for DLLs loaded by name, and in use (see HostStartedPrograms).
void HostSetCurrentFolder(const std::string& path);
// kernel32 without SetDefaultDllDirectories, as on systems before it.
void HostSetNoDefaultDllDirectories(bool missing);

// Sleep calls the hook instead of sleeping (empty: it sleeps).
void HostSetSleepHook(std::function<void(DWORD)> hook);

// Language and system version reported by the kernel calls.
void HostSetUserLangID(LANGID lang);
// The system's ANSI code page for MultiByteToWideChar, CharUpperA and the shell
// link object's file names: 1250 (the default) or 932, a double-byte one.
void HostSetAnsiCodePage(UINT codePage);

// Programs given to CreateProcessA, which starts nothing on the host: the command
// line and the current folder the program runs in (the one given, else the
// caller's, set by SetCurrentDirectoryA). As on Windows, a folder that is the
// current folder of the caller, or of a started program while it runs, cannot be
// removed: RemoveDirectoryA fails with ERROR_SHARING_VIOLATION. The current
// folder counts only for that rule; relative paths do not resolve against it.
struct HostProcess {
  std::string commandLine;
  std::string currentFolder;  // Windows path; empty: none
  bool running;               // a test sets it false when the program has ended
};
std::vector<HostProcess>& HostStartedPrograms();
// The caller has ended; the test goes on as started program index, in its
// current folder.
void HostContinueAsProcess(size_t index);

// The system DLLs as Windows 95 has them: GetProcAddress finds none of
// GetDiskFreeSpaceExA, GetFileAttributesExA, SetDefaultDllDirectories,
// SetDllDirectoryA, GetShellWindow and the token calls; MoveFileExA cannot
// delay a move until the restart.
void HostSetWindows95Kernel(bool old);

// Accounts (hostwin/security.cpp), by the text form of their SIDs: the one the
// program runs as, and other processes by id. The program's token holds the
// debug privilege, disabled, unless a test takes it away; whether it is enabled
// now tells a test that it was put back.
void HostSetAccount(const std::string& sid);
// The account the process runs as: LocalSystem (S-1-5-18), or the default user's.
void HostSetLocalSystem(bool system);
void HostAddProcess(DWORD id, const std::string& sid);
void HostSetDebugPrivilegeHeld(bool held);
bool HostDebugPrivilegeEnabled();
// The window that GetShellWindow gives (null: no shell runs, the default), and
// the process a window belongs to (by default the program's own).
void HostSetShellWindow(HWND window);
void HostSetWindowProcess(HWND window, DWORD processId);

// The clock of GetTickCount: every call returns now and then moves it on by
// step ms. The default step, 1000, puts every call far from the last one (as
// on a slow machine); a test of what happens within a few ms sets a small step
// or 0 and moves the clock itself.
void HostSetTicks(DWORD now, DWORD step);
void HostAdvanceTicks(DWORD ms);

// Windows: a table of fake windows with a text, a parent and a control id.
HWND HostCreateWindow(const std::string& className, const std::string& text, HWND parent = nullptr,
                      int id = 0);
void HostDestroyWindow(HWND window);
std::string HostWindowText(HWND window);

// The pointer on the screen, and the screen position of a window's client area
// (ScreenToClient). With fails set GetCursorPos fails, as on a secure desktop or
// a locked screen, and leaves the point unset: hostwin writes a far-off point there.
void HostSetCursorPos(int x, int y, bool fails = false);
void HostSetClientOrigin(HWND window, int x, int y);

// Called by PeekMessageA/GetMessageA so a test can act "while the program pumps".
void HostSetPumpHook(std::function<void()> hook);

// GDI: the calls made on device contexts, in order, and every StretchDIBits in full.
struct HostDcCall {
  std::string call;  // "GetDC", "SelectPalette", "RealizePalette", "StretchDIBits", "ReleaseDC"
  HWND window;       // GetDC and ReleaseDC
  HDC dc;
  HPALETTE palette;  // SelectPalette: the one selected; RealizePalette, StretchDIBits: the dc's palette
};
struct HostStretchDIBitsCall {
  HDC dc;
  int xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight;
  const void* bits;
  BITMAPINFOHEADER header;  // as it was at the call
  const BITMAPINFO* info;
  UINT usage;
  DWORD rop;
  HPALETTE palette;  // selected into dc at the call
};
std::vector<HostDcCall>& HostDcCalls();
std::vector<HostStretchDIBitsCall>& HostStretchDIBitsCalls();
HPALETTE HostDefaultPalette();  // what GetDC's device contexts start with

// Each area resets its own controls; HostResetAll resets them all.
void HostResetKernel();
void HostResetModules();
void HostResetUser();
void HostResetGdi();
void HostResetSecurity();
void HostResetAll();
