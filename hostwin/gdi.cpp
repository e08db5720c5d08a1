// Host build: gdi32. Objects are counted so that tests can see what was made and deleted.
#include <set>

#include "hostwin/host_control.h"

namespace {
std::set<void*> liveObjects;
int nextObject = 0x1000;

void* NewObject() {
  void* object = reinterpret_cast<void*>(static_cast<uintptr_t>(nextObject += 16));
  liveObjects.insert(object);
  return object;
}
}  // namespace

void HostResetGdi() { liveObjects.clear(); }

BOOL DeleteObject(HGDIOBJ object) { return liveObjects.erase(object) ? TRUE : FALSE; }
HPALETTE CreatePalette(const LOGPALETTE* palette) { return palette ? static_cast<HPALETTE>(NewObject()) : nullptr; }
HBRUSH CreateSolidBrush(COLORREF) { return static_cast<HBRUSH>(NewObject()); }
HDC GetDC(HWND) { return static_cast<HDC>(NewObject()); }
int ReleaseDC(HWND, HDC dc) { return liveObjects.erase(dc) ? 1 : 0; }
HPALETTE SelectPalette(HDC, HPALETTE, BOOL) { return nullptr; }
UINT RealizePalette(HDC) { return 0; }
int StretchDIBits(HDC, int, int, int, int, int, int, int, int srcHeight, const void*, const BITMAPINFO*, UINT,
                  DWORD) {
  return srcHeight;
}
