// Host build: gdi32. Objects are counted so that tests can see what was made and deleted.
#include <map>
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

std::vector<HostDcCall> dcCalls;
std::vector<HostStretchDIBitsCall> stretchCalls;
std::map<HDC, HPALETTE> selectedPalettes;  // per device context
}  // namespace

std::vector<HostDcCall>& HostDcCalls() { return dcCalls; }
std::vector<HostStretchDIBitsCall>& HostStretchDIBitsCalls() { return stretchCalls; }
HPALETTE HostDefaultPalette() { return reinterpret_cast<HPALETTE>(static_cast<uintptr_t>(0xD0)); }

void HostResetGdi() {
  liveObjects.clear();
  dcCalls.clear();
  stretchCalls.clear();
  selectedPalettes.clear();
}

BOOL DeleteObject(HGDIOBJ object) { return liveObjects.erase(object) ? TRUE : FALSE; }
HPALETTE CreatePalette(const LOGPALETTE* palette) { return palette ? static_cast<HPALETTE>(NewObject()) : nullptr; }
HBRUSH CreateSolidBrush(COLORREF) { return static_cast<HBRUSH>(NewObject()); }
HDC GetDC(HWND window) {
  HDC dc = static_cast<HDC>(NewObject());
  selectedPalettes[dc] = HostDefaultPalette();
  dcCalls.push_back({"GetDC", window, dc, nullptr});
  return dc;
}

int ReleaseDC(HWND window, HDC dc) {
  dcCalls.push_back({"ReleaseDC", window, dc, nullptr});
  selectedPalettes.erase(dc);
  return liveObjects.erase(dc) ? 1 : 0;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  dcCalls.push_back({"SelectPalette", nullptr, dc, palette});
  auto it = selectedPalettes.find(dc);
  if (it == selectedPalettes.end() || !palette) return nullptr;
  HPALETTE previous = it->second;
  it->second = palette;
  return previous;
}

UINT RealizePalette(HDC dc) {
  auto it = selectedPalettes.find(dc);
  dcCalls.push_back({"RealizePalette", nullptr, dc, it == selectedPalettes.end() ? nullptr : it->second});
  return 0;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  auto it = selectedPalettes.find(dc);
  HPALETTE selected = it == selectedPalettes.end() ? nullptr : it->second;
  dcCalls.push_back({"StretchDIBits", nullptr, dc, selected});
  HostStretchDIBitsCall call = {dc,   xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight,
                                bits, {},    info,  usage,     rop,        selected};
  if (info) call.header = info->bmiHeader;
  stretchCalls.push_back(call);
  return srcHeight;
}
