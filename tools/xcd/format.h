// XCD stream format: the constants and the bit codes shared by the encoder's
// writer and its cost model.
#pragma once

#include <stdint.h>

namespace xcd {

constexpr uint8_t kSignature[6] = {0x1B, 0x58, 0x43, 0x44, 0x00, 0x00};
constexpr int kMinMatch = 2;
constexpr int kMaxMatch = 279;   // escape byte 254 + 25
constexpr int kMaxDistance = 8191;
constexpr int kMaxShortDistance = 255;  // a length-2 match has no distance code
constexpr int kEscapeCode = 7;
constexpr int kEscapeBase = 25;  // escape byte c gives length c + 25
constexpr uint8_t kEndByte = 255;

// A run of control bits in the order the decoder reads them: bit 0 of `bits` first.
struct BitCode {
  uint32_t bits;
  int count;
};

// Length code 2..25: a first bit, then a run of ones closed by a zero, except
// that a run of eleven ones stands without the closing zero (codes 24 and 25).
constexpr BitCode LengthCode(int code) {
  int b0 = (code - 2) & 1;
  int ones = (code - 2) >> 1;
  uint32_t bits = static_cast<uint32_t>(b0);
  for (int i = 0; i < ones; i++) bits |= 1u << (1 + i);
  return BitCode{bits, 1 + ones + (ones < 11 ? 1 : 0)};
}

// The length code that carries a match length (7 is the escape to a byte).
constexpr int CodeForLength(int length) {
  return length <= 6 ? length : length <= 24 ? length + 1 : kEscapeCode;
}

// Sequence of bits (in reading order) into a BitCode.
constexpr BitCode Bits(const char* s) {
  BitCode c{0, 0};
  for (; *s; s++, c.count++)
    if (*s == '1') c.bits |= 1u << c.count;
  return c;
}

constexpr BitCode AppendBits(BitCode c, uint32_t value, int n) {
  // value's bits most significant first
  for (int i = n - 1; i >= 0; i--, c.count++)
    if ((value >> i) & 1) c.bits |= 1u << c.count;
  return c;
}

// Distance code for the high part (distance / 256), 0..31.
constexpr BitCode DistanceCode(int high) {
  return high == 0    ? Bits("1")
         : high <= 2  ? AppendBits(Bits("000"), static_cast<uint32_t>(high - 1), 1)
         : high <= 6  ? AppendBits(Bits("001"), static_cast<uint32_t>(high - 3), 2)
         : high <= 13 ? AppendBits(Bits("010"), static_cast<uint32_t>(high - 7), 3)
         : high <= 15 ? AppendBits(Bits("010111"), static_cast<uint32_t>(high - 14), 1)
                      : AppendBits(Bits("011"), static_cast<uint32_t>(high - 16), 4);
}

// Exact cost in bits (control bits plus 8 per byte) of the tokens.
constexpr int kLiteralCost = 9;

constexpr int MatchCost(int length, int distance) {
  int cost = 1 + LengthCode(CodeForLength(length)).count + 8;  // flag, length, distance byte
  if (length >= kEscapeBase) cost += 8;
  if (length > 2) cost += DistanceCode(distance >> 8).count;
  return cost;
}

}  // namespace xcd
