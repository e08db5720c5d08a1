// Palette pictures: one byte per pixel, an index into the setup palette, the bottom
// row first as in a bitmap. Pictures are handles to shared, reference-counted
// blocks; every operation that changes pixels first makes its picture the sole
// owner of its block, so a shared block is never changed.
//
// Composing skips source pixels of the transparent index 231, which shows on the
// screen as the window background (192, 192, 192).
#pragma once

#include <stdint.h>

#include "core/platform.h"

enum { kTransparentIndex = 231 };

struct PictureBlock {
  int32_t refCount;  // pictures referring to the block
  int32_t width;     // pixels per row
  int32_t height;    // rows
  uint8_t* pixels;   // width x height palette indexes, bottom row first, no padding
};

// The shared 32 x 32 picture every new handle refers to. Its count starts at 1
// and belongs to no handle, so it is never freed.
extern PictureBlock emptyPicture;

// Gives emptyPicture its pixel area (1024 bytes of 231); start-up calls it once,
// before any picture is drawn. False when memory fails.
bool InitEmptyPicture();

class Picture {
 public:
  Picture();  // refers to emptyPicture; allocates nothing
  Picture(const Picture& other);
  ~Picture();
  Picture& operator=(const Picture& other);

  int32_t Width() const { return block->width; }
  int32_t Height() const { return block->height; }
  const uint8_t* Pixels() const { return block->pixels; }
  uint8_t Pixel(int32_t x, int32_t y) const { return block->pixels[y * block->width + x]; }
  // Only after DetachPicture, SetPictureSize or ClearPicture has succeeded.
  uint8_t* WritablePixels() { return block->pixels; }

  PictureBlock* block;
};

// A block with count 1 and an uninitialised pixel area; null (nothing kept) when
// the size is negative or too large or memory fails.
PictureBlock* NewPictureBlock(int32_t width, int32_t height);

// Makes the picture the sole owner of its block, copying a shared one. False when
// memory fails; the picture then keeps the shared block.
bool DetachPicture(Picture& picture);

// Keeps a block the picture alone owns when it has exactly this size (pixels as
// they were); otherwise switches to a new block whose pixels are undefined.
// False when memory fails or the size is impossible; the picture is then unchanged.
bool SetPictureSize(Picture& picture, int32_t width, int32_t height);

// SetPictureSize, then every pixel 231.
bool ClearPicture(Picture& picture, int32_t width, int32_t height);

// What DecodeRle8 did: bytes of the destination reached (written or skipped,
// all of them written), source bytes read, and whether it met the end-of-bitmap
// escape (00 01).
struct Rle8Result {
  int32_t written;
  int32_t consumed;
  bool endOfBitmap;
};

// Decodes BI_RLE8 bits into a bottom-up 8-bit pixel area whose rows are stride
// bytes apart (a multiple of 4 for a DIB). Stops at the end-of-bitmap escape, at
// the first pixel or escape that would go beyond a full destination (end of line
// and end of bitmap are still taken) or when the source ends; never reads or
// writes outside the two ranges, whatever the bytes. End of line fills the rest of the row with
// zero bytes (a line at full width only gets its row padding); a delta (00 02 dx
// dy) moves dx columns right and dy rows up, and the bytes it passes become 0.
// A stride of 0 or less decodes nothing.
Rle8Result DecodeRle8(uint8_t* destination, int32_t destinationLength, int32_t stride, const uint8_t* source,
                      int32_t sourceLength);

// The picture becomes the 8-bit bitmap resource's size and pixels (BI_RLE8 or
// BI_RGB). False when the resource is missing or its header does not describe an
// 8-bit bitmap that fits the resource, or memory fails; the picture is then unchanged.
bool LoadBitmapPicture(Picture& picture, int id);

// Draws the bitmap with its bottom-left pixel at (x, y), x from the left and y from
// the bottom, skipping 231; pixels falling outside the picture are not drawn.
void DrawBitmapAt(Picture& picture, int id, int32_t x, int32_t y);

// Draws the width x height rectangle of source whose bottom-left pixel is
// (sourceX, sourceY) with its bottom-left pixel at (x, y), skipping 231; pixels
// outside either picture are left out.
void DrawPictureRect(Picture& picture, const Picture& source, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t sourceX, int32_t sourceY);
// The same onto a plain pixel area of areaWidth x areaHeight, bottom row first
// (the screen buffer).
void DrawPictureRectOnto(uint8_t* pixels, int32_t areaWidth, int32_t areaHeight, const Picture& source, int32_t x,
                         int32_t y, int32_t width, int32_t height, int32_t sourceX, int32_t sourceY);

// Presenting on the main window: StretchDIBits with the setup palette selected and
// realised for the call. The area is areaWidth x areaHeight pixels, bottom row
// first, areaWidth a multiple of 4 (DIB rows are padded to 4 bytes, picture rows
// are not; other widths are not presented). width x height pixels starting at
// column firstColumn, row 0, go to window position (x, y) without stretching.
struct PresentContext {
  HDC dc;
  HPALETTE previousPalette;
};
PresentContext BeginPresent();  // GetDC of mainWindow, palette selected and realised
void PresentArea(const PresentContext& context, const uint8_t* pixels, int32_t areaWidth, int32_t areaHeight,
                 int32_t x, int32_t y, int32_t width, int32_t height, int32_t firstColumn);
void EndPresent(const PresentContext& context);  // previous palette back, ReleaseDC
// One area within its own BeginPresent / EndPresent.
void PresentPixels(const uint8_t* pixels, int32_t areaWidth, int32_t areaHeight, int32_t x, int32_t y,
                   int32_t width, int32_t height, int32_t firstColumn);
