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

// Language and system version reported by the kernel calls.
void HostSetUserLangID(LANGID lang);

// kernel32 as Windows 95 has it: GetProcAddress finds neither
// GetDiskFreeSpaceExA nor GetFileAttributesExA.
void HostSetWindows95Kernel(bool old);

// The clock of GetTickCount: every call returns now and then moves it on by
// step ms. The default step, 1000, puts every call far from the last one (as
// on a slow machine); a test of what happens within a few ms sets a small step
// or 0 and moves the clock itself.
void HostSetTicks(DWORD now, DWORD step);
void HostAdvanceTicks(DWORD ms);

// Command lines given to CreateProcessA (programs are not started on the host).
std::vector<std::string>& HostStartedPrograms();

// Windows: a table of fake windows with a text, a parent and a control id.
HWND HostCreateWindow(const std::string& className, const std::string& text, HWND parent = nullptr,
                      int id = 0);
void HostDestroyWindow(HWND window);
std::string HostWindowText(HWND window);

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
void HostResetUser();
void HostResetGdi();
void HostResetAll();
