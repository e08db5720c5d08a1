// Fuzz target: the RLE8 decoder and the bitmap loader that feeds it.
//
// Input: one selector byte, then
//   selector even: stride (2 bytes, little-endian), destination length (2 bytes),
//                  RLE8 bits - DecodeRle8 into a buffer of exactly that length;
//   selector odd:  x, y (1 byte each, signed), a bitmap resource (BITMAPINFOHEADER,
//                  colour table, bits) - LoadBitmapPicture and DrawBitmapAt.
// Buffers are sized exactly so that AddressSanitizer sees any access outside them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "hostwin/host_control.h"
#include "wizard/picture.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void FuzzDecoder(const uint8_t* data, size_t size) {
  if (size < 4) return;
  int32_t stride = data[0] | (data[1] << 8);
  int32_t length = data[2] | (data[3] << 8);
  std::vector<uint8_t> source(data + 4, data + size);
  std::vector<uint8_t> destination(length, 0xEE);
  Rle8Result r = DecodeRle8(destination.data(), length, stride, source.data(), static_cast<int32_t>(source.size()));
  Check(r.written >= 0 && r.written <= length);
  Check(r.consumed >= 0 && r.consumed <= static_cast<int32_t>(source.size()));
  Check(!r.endOfBitmap || r.consumed >= 2);
  for (int32_t i = r.written; i < length; i++) Check(destination[i] == 0xEE);  // nothing written past the end
}

uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

void FuzzLoader(const uint8_t* data, size_t size) {
  if (size < 2) return;
  int32_t x = static_cast<int8_t>(data[0]);
  int32_t y = static_cast<int8_t>(data[1]);
  std::vector<uint8_t> resource(data + 2, data + size);
  // Sizes the loader accepts but this process should not allocate; the out-of-memory
  // exit is not what is under test here.
  if (resource.size() >= 12) {
    int64_t width = static_cast<int32_t>(Read32(&resource[4]));
    int64_t height = static_cast<int32_t>(Read32(&resource[8]));
    if (width > 0 && height > 0 && (width + 3) * height > (1 << 18)) return;
  }
  HostRegisterResource(1, RT_BITMAP, resource);
  Picture picture;
  if (LoadBitmapPicture(picture, 1)) {
    Check(picture.Width() > 0 && picture.Height() > 0);
    uint32_t sum = 0;  // every pixel is readable
    for (int32_t i = 0; i < picture.Width() * picture.Height(); i++) sum += picture.Pixels()[i];
    (void)sum;
  }
  Picture target;
  if (ClearPicture(target, 40, 30)) DrawBitmapAt(target, 1, x, y);
  HostClearResources();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!MemInit() || !InitEmptyPicture()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1)
    FuzzLoader(data + 1, size - 1);
  else
    FuzzDecoder(data + 1, size - 1);
  return 0;
}
