// The package checksum over many bytes (package.h has the step).
#include "core/buffers.h"
#include "package/package.h"

namespace {

// 8 a0 + 4 a1 + 2 a2 + a3 for the four bytes a0 to a3 of w (a0 the lowest): the
// even and the odd bytes each in two 16-bit lanes, weighed by one multiplication.
inline uint32_t WeighFour(uint32_t w) {
  uint32_t even = w & 0x00FF00FFu;
  uint32_t odd = (w >> 8) & 0x00FF00FFu;
  return ((even * 0x80002u) >> 16) + ((odd * 0x40001u) >> 16);
}

}  // namespace

// Eight bytes at a time, with the same result as ChecksumStep byte by byte (the
// install run checks some 400 MB with it, and one step after another costs two
// dependent operations a byte).
//
// Rotating left by one bit doubles a value modulo 2^32 - 1. So while no sum
// carries out of bit 31, eight steps from x give 2^8 x + 2^8 b0 + 2^7 b1 + ... +
// 2 b7 modulo 2^32 - 1: x rotated by eight plus a weighed sum below 2^17, with the
// carry of that addition wrapped around. A carry inside the eight steps needs a
// value of at least 2^32 - 2^16 at some step i, i.e. the 16 bits above bit 15 - i
// of x all set, and so bits 17 to 24 of x all set: such a block (one in 256) goes
// byte by byte. (Nor can the folded result be 0xFFFFFFFF, the other form of 0:
// with the weighed sum even, that too needs bits 17 to 24 of x all set.)
uint32_t ChecksumBytes(uint32_t sum, const uint8_t* bytes, int32_t count) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const uint8_t* p = bytes + i;
    if ((sum & 0x01FE0000u) == 0x01FE0000u) {
      for (int k = 0; k < 8; k++) sum = ChecksumStep(sum, p[k]);
      continue;
    }
    uint32_t weighed = (WeighFour(ReadLE32(p)) << 5) + (WeighFour(ReadLE32(p + 4)) << 1);
    uint32_t rotated = (sum << 8) | (sum >> 24);
    uint32_t total = rotated + weighed;
    sum = total + (total < rotated);  // the carry wraps around
  }
  for (; i < count; i++) sum = ChecksumStep(sum, bytes[i]);
  return sum;
}
