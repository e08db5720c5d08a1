// The XCD stream decoder (see decoder.h for the format and the contract).
//
// Speed. The pass keeps its state in locals and produces exactly the bytes of the
// one-bit-at-a-time rule, on damaged streams too:
// - the unused control bits and their count live in locals; a word is fetched
//   the moment a flag needs it;
// - the zero flags up to the next 1 bit are a run of literals, copied at once
//   (sixteen when the word is zero), as far as the input and output limits allow;
// - a length code and a distance code are read from a window of the unused bits
//   and the word behind them; that word is taken, without a branch, only when
//   the code reaches into it. The length code is a count of trailing ones, the
//   distance code a 128-entry table;
// - copies of up to sixteen bytes take no branch on the count: sixteen bytes are
//   read at both places, and the bytes behind the count are written back as they
//   were. Matches at a distance of sixteen or more move sixteen bytes a step,
//   from eight on eight bytes a step; below eight one period is written byte by
//   byte and the rest moves eight bytes a step at a multiple of the period, where
//   the pattern repeats as well. Nothing behind outPos changes, so a damaged
//   stream's distance 0 (each byte copied onto itself) keeps the bytes it finds.
// Measured on a 64 MB mixed corpus (best of several runs): the fast pass is
// about 3 times the one-bit-at-a-time pass. Tried and slower: fetching the flag's
// word without a branch; taking the escape byte and the distance code without
// branches; copies that write whole 8- or 16-byte blocks past their end (also
// faster than exact copies with branches on the count, but slower than the
// masked copies, and they would change what a distance 0 keeps). Counting the
// unused bits by the sentinel's position instead of a counter was no faster.
#include "package/decoder.h"

#include "core/platform.h"

namespace {

inline uint32_t Word(const uint8_t* p) { return p[0] | (p[1] << 8); }

inline void Copy8(uint8_t* to, const uint8_t* from) {
  uint64_t v;
  __builtin_memcpy(&v, from, 8);
  __builtin_memcpy(to, &v, 8);
}

inline void Copy4(uint8_t* to, const uint8_t* from) {
  uint32_t v;
  __builtin_memcpy(&v, from, 4);
  __builtin_memcpy(to, &v, 4);
}

// Copies n bytes (n >= 1) from from to to when the two do not overlap or from
// lies at least eight bytes before to: every byte read is final when it is read.
inline void CopyBehind(uint8_t* to, const uint8_t* from, uint32_t n) {
  if (n >= 8) {
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) Copy8(to + i, from + i);
    if (i < n) Copy8(to + n - 8, from + n - 8);
  } else if (n >= 4) {
    Copy4(to, from);
    Copy4(to + n - 4, from + n - 4);
  } else {
    // One to three bytes without a branch on the count.
    uint8_t first = from[0], middle = from[n >> 1], last = from[n - 1];
    to[0] = first;
    to[n >> 1] = middle;
    to[n - 1] = last;
  }
}

// The first n bytes of 16 (n from 0 to 16), as two little-endian 64-bit masks.
struct ByteMasks {
  uint64_t m[17][2];
};
constexpr ByteMasks MakeByteMasks() {
  ByteMasks t{};
  for (int n = 0; n <= 16; n++)
    for (int i = 0; i < n; i++) t.m[n][i / 8] |= uint64_t(0xFF) << (8 * (i % 8));
  return t;
}
constexpr ByteMasks kByteMasks = MakeByteMasks();

// Copies n bytes (1 to 16) from from to to without a branch on n: sixteen bytes
// are read at both places and the bytes behind the n are written back as they
// were. from and to must not overlap within sixteen bytes.
inline void CopyUpTo16(uint8_t* to, const uint8_t* from, uint32_t n) {
  uint64_t s0, s1, d0, d1;
  __builtin_memcpy(&s0, from, 8);
  __builtin_memcpy(&s1, from + 8, 8);
  __builtin_memcpy(&d0, to, 8);
  __builtin_memcpy(&d1, to + 8, 8);
  const uint64_t* mask = kByteMasks.m[n];
  d0 = (s0 & mask[0]) | (d0 & ~mask[0]);
  d1 = (s1 & mask[1]) | (d1 & ~mask[1]);
  __builtin_memcpy(to, &d0, 8);
  __builtin_memcpy(to + 8, &d1, 8);
}

// outBuf[p] = outBuf[p - distance] for p = to ... to + length - 1, in that order.
inline void CopyMatch(uint8_t* to, uint32_t distance, uint32_t length) {
  if (distance == 0) return;  // each byte is copied onto itself
  if (distance >= 8 || distance >= length) {
    CopyBehind(to, to - distance, length);
    return;
  }
  // A pattern of distance bytes repeats; it also repeats at a multiple of eight or more.
  uint32_t period = distance;
  while (period < 8) period += distance;
  const uint8_t* from = to - distance;
  uint32_t head = length < period ? length : period;
  for (uint32_t i = 0; i < head; i++) to[i] = from[i];
  if (length > period) CopyBehind(to + period, to, length - period);
}

// Forward copy for moves towards the front of a buffer (to < from, may overlap).
inline void MoveToFront(uint8_t* to, const uint8_t* from, int32_t n) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) Copy8(to + i, from + i);
  for (; i < n; i++) to[i] = from[i];
}

// The distance code, indexed by its next seven bits (first bit in bit 0):
// high part in bits 0-4, bits used in bits 5-7.
struct DistanceCodes {
  uint8_t entry[128];
};

constexpr DistanceCodes MakeDistanceCodes() {
  DistanceCodes t{};
  for (int w = 0; w < 128; w++) {
    int high = 0, used = 1;
    if (!(w & 1)) {
      int v = (((w >> 1) & 1) << 2) | (((w >> 2) & 1) << 1) | ((w >> 3) & 1);
      if (v <= 1) {
        high = v + 1;
        used = 4;
      } else {
        v = 2 * v + ((w >> 4) & 1) - 1;
        if (v <= 6) {
          high = v;
          used = 5;
        } else {
          v = 2 * v + ((w >> 5) & 1) - 7;
          if (v <= 13) {
            high = v;
            used = 6;
          } else {
            high = 2 * v + ((w >> 6) & 1) - 14;
            used = 7;
          }
        }
      }
    }
    t.entry[w] = static_cast<uint8_t>(high | (used << 5));
  }
  return t;
}

constexpr DistanceCodes kDistanceCodes = MakeDistanceCodes();

inline int HighestBit(uint32_t x) { return 31 - __builtin_clz(x); }

}  // namespace

void DecodePass(StreamDecoder& d) {
  const uint8_t* in = d.inBuf;
  uint8_t* out = d.outBuf;
  int32_t ip = d.inPos;
  int32_t op = d.outPos;
  const int32_t inLimit = d.inLimit;
  const int32_t outLimit = d.outLimit;
  // The unused bits of the current word and how many there are (bitBuf without its sentinel).
  int n = d.bitBuf ? HighestBit(d.bitBuf) : 0;
  uint32_t bits = d.bitBuf & ((1u << n) - 1);

  while (op < outLimit && ip < inLimit) {
    if (n == 0) {
      bits = Word(in + ip);
      n = 16;
      ip += 2;
    }

    if (!(bits & 1)) {
      // Literal flags up to the next 1 bit (or to the end of the word). The first
      // literal's input test came before its word; each further one needs ip < inLimit.
      int32_t run = __builtin_ctz(bits | (1u << n));
      int32_t inRoom = inLimit - ip;
      if (inRoom < 1) inRoom = 1;
      if (run > inRoom) run = inRoom;
      if (run > outLimit - op) run = outLimit - op;
      CopyUpTo16(out + op, in + ip, static_cast<uint32_t>(run));
      bits >>= run;
      n -= run;
      ip += run;
      op += run;
      continue;
    }

    // Length code: bit b0, then ones closed by a zero, at most eleven ones. The
    // code is read from the unused bits and the word behind them; that word is
    // taken only when the code reaches into it.
    bits >>= 1;
    n--;
    uint32_t window = bits | (Word(in + ip) << n);
    int ones = __builtin_ctz(~(window >> 1));
    if (ones > 11) ones = 11;
    int used = 1 + ones + (ones < 11 ? 1 : 0);
    int32_t code = 2 + static_cast<int32_t>(window & 1) + 2 * ones;
    // Take the bits, and the word if the code reached into it, without a branch.
    int fetch = used > n;
    window >>= used;
    n += 16 * fetch - used;
    bits = window & ((1u << n) - 1);
    ip += 2 * fetch;

    uint32_t length;
    if (code == 7) {
      uint32_t c = in[ip++];
      if (c == 255) break;  // end code
      length = c + 25;
    } else {
      length = static_cast<uint32_t>(code - (code > 7));
    }

    uint32_t high = 0;
    if (length != 2) {
      window = bits | (Word(in + ip) << n);
      uint32_t entry = kDistanceCodes.entry[window & 127];
      high = entry & 31;
      used = static_cast<int>(entry >> 5);
      fetch = used > n;
      window >>= used;
      n += 16 * fetch - used;
      bits = window & ((1u << n) - 1);
      ip += 2 * fetch;
    }
    uint32_t distance = high * 256 + in[ip++];

    uint8_t* to = out + op;
    if (distance >= 16) {
      for (uint32_t i = 0; i < length; i += 16)
        CopyUpTo16(to + i, to + i - distance, length - i < 16 ? length - i : 16);
    } else {
      CopyMatch(to, distance, length);
    }
    op += static_cast<int32_t>(length);
  }

  // Back to one word with a sentinel above the unused bits; a stream whose first
  // word has not been taken yet keeps its 0.
  if (d.bitBuf != 0 || ip != d.inPos) d.bitBuf = static_cast<uint16_t>(bits | (1u << n));
  d.inPos = ip;
  d.outPos = op;
}

bool StartStreamInput(StreamDecoder& d, int32_t position, int32_t packedLength) {
  int32_t first = packedLength < kChunkSize ? packedLength : kChunkSize;
  // A length below the signature's six bytes (or a negative one) is no stream.
  if (first < 6) return false;
  if (!d.read(d.readContext, position, first, d.inBuf)) return false;
  static const uint8_t kSignature[6] = {0x1B, 0x58, 0x43, 0x44, 0x00, 0x00};
  for (int i = 0; i < 6; i++)
    if (d.inBuf[i] != kSignature[i]) return false;

  d.packedLeft = packedLength - first;
  d.readPos = static_cast<int32_t>(static_cast<uint32_t>(position) + static_cast<uint32_t>(first));
  d.bitBuf = 0;
  d.handOutPos = d.outPos = kWorkStart;
  d.outLimit = kWorkEnd;
  d.inLimit = first == kChunkSize ? kFullInLimit : first;
  d.inPos = 6;
  d.refillPending = false;
  return true;
}

bool RefillStreamInput(StreamDecoder& d) {
  if (!d.refillPending) {
    // Once the stream is all read, read its last 1024 bytes again: a sound stream
    // ends before them, and the refill does not come back empty.
    if (d.packedLeft <= 0) {
      d.packedLeft = kRereadSize;
      d.readPos = static_cast<int32_t>(static_cast<uint32_t>(d.readPos) - kRereadSize);
    }
    int32_t carry = kChunkSize - d.inPos;
    if (carry < 0) carry = 0;
    MoveToFront(d.inBuf, d.inBuf + d.inPos, carry);
    int32_t count = d.packedLeft < kChunkSize - carry ? d.packedLeft : kChunkSize - carry;
    d.packedLeft -= count;
    d.refillCarry = carry;
    d.refillCount = count;
    d.refillPending = true;
  }
  // Only this read is repeated after a failure.
  if (!d.read(d.readContext, d.readPos, d.refillCount, d.inBuf + d.refillCarry)) return false;
  d.refillPending = false;

  int32_t filled = d.refillCarry + d.refillCount;
  d.readPos = static_cast<int32_t>(static_cast<uint32_t>(d.readPos) + static_cast<uint32_t>(d.refillCount));
  d.inLimit = filled == kChunkSize ? kFullInLimit : filled;

  // The bytes produced since the work area was last started go right in front of it.
  int32_t produced = d.outPos - kWorkStart;
  MoveToFront(d.outBuf + kWorkStart - produced, d.outBuf + kWorkStart, produced);

  d.inPos = 0;
  d.handOutPos = d.outPos = kWorkStart;
  d.outLimit = kWorkEnd;
  return true;
}

bool BeginStream(StreamDecoder& d, int32_t position, int32_t packedLength) {
  if (!StartStreamInput(d, position, packedLength)) return false;
  DecodePass(d);
  return true;
}

bool RefillStream(StreamDecoder& d) {
  if (!RefillStreamInput(d)) return false;
  DecodePass(d);
  return true;
}

bool ReadFileAt(void* file, int32_t position, int32_t count, uint8_t* destination) {
  HANDLE handle = static_cast<HANDLE>(file);
  if (count < 0) return false;
  if (SetFilePointer(handle, position, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
  DWORD done = 0;
  return ReadFile(handle, destination, static_cast<DWORD>(count), &done, nullptr) &&
         done == static_cast<DWORD>(count);
}
