// Host build: gdi32 calls. Drawing is recorded, not shown.
#pragma once

#include "hostwin/win_types.h"

#define DIB_RGB_COLORS 0
#define SRCCOPY 0x00CC0020

typedef struct tagPALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
} PALETTEENTRY;

typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE;

BOOL DeleteObject(HGDIOBJ object);
HPALETTE CreatePalette(const LOGPALETTE* palette);
HBRUSH CreateSolidBrush(COLORREF color);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
