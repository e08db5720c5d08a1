#include "wizard/picture.h"

#include "core/appstate.h"
#include "core/buffers.h"
#include "core/memory.h"

PictureBlock emptyPicture = {1, 32, 32, nullptr};

namespace {

enum { kHeaderSize = 40, kLargestArea = 0x7FFFFFEF };

void Release(PictureBlock* block) {
  if (--block->refCount == 0) {
    MemFree(block->pixels);
    MemFree(block);
  }
}

// The picture gives up its block and takes the new one, whose count is already its own.
void Switch(Picture& picture, PictureBlock* block) {
  Release(picture.block);
  picture.block = block;
}

void Fill(uint8_t* p, int32_t count, uint8_t value) {
  for (int32_t i = 0; i < count; i++) p[i] = value;
}

int32_t Min(int64_t a, int64_t b) { return static_cast<int32_t>(a < b ? a : b); }

// The bitmap in data (a BITMAPINFOHEADER, the colour table, the bits) into the
// picture. The header is checked against the resource before anything is taken:
// a size the resource cannot hold is refused, not read past.
bool LoadBitmapBytes(Picture& picture, const uint8_t* data, int32_t size) {
  if (size < kHeaderSize) return false;
  int32_t width = static_cast<int32_t>(ReadLE32(data + 4));
  int32_t height = static_cast<int32_t>(ReadLE32(data + 8));
  uint16_t bitCount = ReadLE16(data + 14);
  uint32_t compression = ReadLE32(data + 16);
  uint32_t colours = ReadLE32(data + 32);
  if (colours == 0) colours = 256;
  if (bitCount != 8 || (compression != BI_RLE8 && compression != BI_RGB)) return false;
  if (width <= 0 || height <= 0 || colours > 256) return false;
  int32_t bitsOffset = kHeaderSize + static_cast<int32_t>(colours) * 4;
  if (bitsOffset > size) return false;
  int64_t stride = (static_cast<int64_t>(width) + 3) & ~static_cast<int64_t>(3);
  int64_t area = stride * height;
  if (area > kLargestArea) return false;
  const uint8_t* bits = data + bitsOffset;
  int32_t bitsSize = size - bitsOffset;
  if (compression == BI_RGB && area > bitsSize) return false;

  // Decode first, so that a failure leaves the picture as it was.
  uint8_t* decoded = nullptr;
  if (compression == BI_RLE8) {
    decoded = static_cast<uint8_t*>(MemAlloc(static_cast<int32_t>(area)));
    if (!decoded) return false;
    Rle8Result r = DecodeRle8(decoded, static_cast<int32_t>(area), static_cast<int32_t>(stride), bits, bitsSize);
    // Data that ends early leaves the rest of the rows 0, never uninitialised memory.
    Fill(decoded + r.written, static_cast<int32_t>(area) - r.written, 0);
    bits = decoded;
  }
  bool sized = SetPictureSize(picture, width, height);
  if (sized) {
    uint8_t* pixels = picture.WritablePixels();
    for (int32_t row = 0; row < height; row++) {
      const uint8_t* from = bits + row * stride;
      uint8_t* to = pixels + static_cast<int64_t>(row) * width;
      for (int32_t k = 0; k < width; k++) to[k] = from[k];
    }
  }
  MemFree(decoded);
  return sized;
}

}  // namespace

bool InitEmptyPicture() {
  uint8_t* pixels = static_cast<uint8_t*>(MemAlloc(32 * 32));
  if (!pixels) return false;
  Fill(pixels, 32 * 32, kTransparentIndex);
  emptyPicture.pixels = pixels;
  return true;
}

Picture::Picture() : block(&emptyPicture) { block->refCount++; }

Picture::Picture(const Picture& other) : block(other.block) { block->refCount++; }

Picture::~Picture() { Release(block); }

Picture& Picture::operator=(const Picture& other) {
  other.block->refCount++;  // first, so that assigning a picture to itself keeps its block
  Release(block);
  block = other.block;
  return *this;
}

PictureBlock* NewPictureBlock(int32_t width, int32_t height) {
  if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > kLargestArea) return nullptr;
  PictureBlock* block = static_cast<PictureBlock*>(MemAlloc(sizeof(PictureBlock)));
  if (!block) return nullptr;
  block->pixels = static_cast<uint8_t*>(MemAlloc(width * height));
  if (!block->pixels) {
    MemFree(block);
    return nullptr;
  }
  block->refCount = 1;
  block->width = width;
  block->height = height;
  return block;
}

bool DetachPicture(Picture& picture) {
  PictureBlock* shared = picture.block;
  if (shared->refCount <= 1) return true;
  PictureBlock* copy = NewPictureBlock(shared->width, shared->height);
  if (!copy) return false;
  int32_t count = shared->width * shared->height;
  for (int32_t i = 0; i < count; i++) copy->pixels[i] = shared->pixels[i];
  Switch(picture, copy);
  return true;
}

bool SetPictureSize(Picture& picture, int32_t width, int32_t height) {
  PictureBlock* b = picture.block;
  if (b->refCount == 1 && b->width == width && b->height == height) return true;
  PictureBlock* block = NewPictureBlock(width, height);
  if (!block) return false;
  Switch(picture, block);
  return true;
}

bool ClearPicture(Picture& picture, int32_t width, int32_t height) {
  if (!SetPictureSize(picture, width, height)) return false;
  Fill(picture.WritablePixels(), width * height, kTransparentIndex);
  return true;
}

Rle8Result DecodeRle8(uint8_t* destination, int32_t destinationLength, int32_t stride, const uint8_t* source,
                      int32_t sourceLength) {
  Rle8Result result = {0, 0, false};
  if (!destination || !source || stride <= 0) return result;
  int32_t out = 0;
  int32_t in = 0;
  int64_t column = 0;  // bytes since the line began; a line may run past its row
  while (sourceLength - in >= 2) {
    uint32_t n = source[in];
    uint32_t v = source[in + 1];
    // A full destination still takes the escapes that close the last line and the
    // bitmap, so that a complete bitmap is read to its end.
    if (out == destinationLength && !(n == 0 && v <= 1)) break;
    in += 2;
    if (n > 0) {  // encoded run: v, n times
      int32_t count = Min(n, destinationLength - out);
      Fill(destination + out, count, static_cast<uint8_t>(v));
      out += count;
      column += n;
    } else if (v == 0) {  // end of line: zeros to the end of the row, or to the
                          // next multiple of 4 when the line has filled its row
      int64_t pad = column < stride ? stride - column : (4 - column % 4) % 4;
      int32_t count = Min(pad, destinationLength - out);
      Fill(destination + out, count, 0);
      out += count;
      column = 0;
    } else if (v == 1) {  // end of bitmap
      result.endOfBitmap = true;
      break;
    } else if (v == 2) {  // delta: dx columns right, dy rows up
      if (sourceLength - in < 2) break;
      uint32_t dx = source[in];
      uint32_t dy = source[in + 1];
      in += 2;
      int32_t count = Min(dx + static_cast<int64_t>(dy) * stride, destinationLength - out);
      Fill(destination + out, count, 0);
      out += count;
      column += dx;
    } else {  // absolute run of v bytes, padded to an even count in the source
      int32_t count = Min(Min(v, destinationLength - out), sourceLength - in);
      for (int32_t i = 0; i < count; i++) destination[out + i] = source[in + i];
      out += count;
      column += v;
      in += Min((v + 1) & ~1u, sourceLength - in);
    }
  }
  result.written = out;
  result.consumed = in;
  return result;
}

bool LoadBitmapPicture(Picture& picture, int id) {
  ResourceBuffer resource{};
  if (!resource.LoadResourceData(id, RT_BITMAP)) return false;
  bool loaded = LoadBitmapBytes(picture, resource.start, resource.size);
  resource.Release();
  return loaded;
}

void DrawBitmapAt(Picture& picture, int id, int32_t x, int32_t y) {
  if (!DetachPicture(picture)) return;
  Picture bitmap;
  if (!LoadBitmapPicture(bitmap, id)) return;
  DrawPictureRect(picture, bitmap, x, y, bitmap.Width(), bitmap.Height(), 0, 0);
}

void DrawPictureRect(Picture& picture, const Picture& source, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t sourceX, int32_t sourceY) {
  if (!DetachPicture(picture)) return;
  DrawPictureRectOnto(picture.WritablePixels(), picture.Width(), picture.Height(), source, x, y, width, height,
                      sourceX, sourceY);
}

void DrawPictureRectOnto(uint8_t* pixels, int32_t areaWidth, int32_t areaHeight, const Picture& source, int32_t x,
                         int32_t y, int32_t width, int32_t height, int32_t sourceX, int32_t sourceY) {
  // Columns k and rows r of the rectangle that lie inside both areas.
  int64_t kFrom = 0, kTo = width, rFrom = 0, rTo = height;
  if (-static_cast<int64_t>(x) > kFrom) kFrom = -static_cast<int64_t>(x);
  if (-static_cast<int64_t>(sourceX) > kFrom) kFrom = -static_cast<int64_t>(sourceX);
  if (static_cast<int64_t>(areaWidth) - x < kTo) kTo = static_cast<int64_t>(areaWidth) - x;
  if (static_cast<int64_t>(source.Width()) - sourceX < kTo) kTo = static_cast<int64_t>(source.Width()) - sourceX;
  if (-static_cast<int64_t>(y) > rFrom) rFrom = -static_cast<int64_t>(y);
  if (-static_cast<int64_t>(sourceY) > rFrom) rFrom = -static_cast<int64_t>(sourceY);
  if (static_cast<int64_t>(areaHeight) - y < rTo) rTo = static_cast<int64_t>(areaHeight) - y;
  if (static_cast<int64_t>(source.Height()) - sourceY < rTo) rTo = static_cast<int64_t>(source.Height()) - sourceY;

  const uint8_t* from = source.Pixels();
  for (int64_t r = rFrom; r < rTo; r++) {
    uint8_t* toRow = pixels + (y + r) * areaWidth + x;
    const uint8_t* fromRow = from + (sourceY + r) * source.Width() + sourceX;
    for (int64_t k = kFrom; k < kTo; k++)
      if (fromRow[k] != kTransparentIndex) toRow[k] = fromRow[k];
  }
}

PresentContext BeginPresent() {
  PresentContext context;
  context.dc = GetDC(mainWindow);
  context.previousPalette = SelectPalette(context.dc, palette, FALSE);
  RealizePalette(context.dc);
  return context;
}

void PresentArea(const PresentContext& context, const uint8_t* pixels, int32_t areaWidth, int32_t areaHeight,
                 int32_t x, int32_t y, int32_t width, int32_t height, int32_t firstColumn) {
  // StretchDIBits reads rows padded to 4 bytes; any other width would read past the area.
  if (areaWidth % 4 != 0) return;
  drawInfo->bmiHeader.biWidth = areaWidth;
  drawInfo->bmiHeader.biHeight = areaHeight;
  StretchDIBits(context.dc, x, y, width, height, firstColumn, 0, width, height, pixels, drawInfo, DIB_RGB_COLORS,
                SRCCOPY);
}

void EndPresent(const PresentContext& context) {
  SelectPalette(context.dc, context.previousPalette, FALSE);
  ReleaseDC(mainWindow, context.dc);
}

void PresentPixels(const uint8_t* pixels, int32_t areaWidth, int32_t areaHeight, int32_t x, int32_t y,
                   int32_t width, int32_t height, int32_t firstColumn) {
  PresentContext context = BeginPresent();
  PresentArea(context, pixels, areaWidth, areaHeight, x, y, width, height, firstColumn);
  EndPresent(context);
}
