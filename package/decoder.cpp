// The XCD stream decoder (see decoder.h for the format and the contract).
//
// Speed. The pass keeps its state in locals and produces exactly the bytes of the
// one-bit-at-a-time rule, on damaged streams too:
// - the unused control bits and their count live in locals; a word is fetched
//   the moment a flag needs it;
// - far from both limits (input 18 bytes, output 16) a fast loop takes a word if
//   due, a run of literals (possibly empty, copied without a branch) and a match
//   with no limit tests: all tokens of such a step start inside the limits. Near
//   the limits a careful loop tests before every token. The fast loop works on
//   pointers, which leaves the 32-bit build fewer values to keep on the stack;
// - in the fast loop both codes of a match come from one 32-bit window (the
//   unused bits and the two words behind them, which they take in turn unless an
//   escape byte stands between): the length code is a count of ones, the
//   distance code a 128-entry table, a length of 2 drops it without a branch;
//   the unused bits may carry the rest of the window above them until the next
//   window masks it off;
// - in the fast loop copies write whole blocks (sixteen bytes; at a distance of
//   eight to fifteen two halves of eight) and so change bytes behind outPos;
//   before a block is written the aligned block beyond its reach is kept in a
//   ring of four, and the bytes behind outPos are put back when the loop ends
//   (see KeptBytes). Below a distance of eight, and in the careful loop, copies
//   are exact: the careful loop's copies of up to sixteen bytes read sixteen
//   bytes at both places and write back the bytes behind the count as they were
//   (masked copies); below eight one period goes byte by byte and the rest eight
//   bytes a step at a multiple of the period, where the pattern repeats as well.
// Measured with xcd_bench on the 393 MB benchmark corpus (--levels best --repeat
// 5), 2 shared cores, so figures move by up to 10% from run to run:
//   decoder before the fast loop: 572-616 MB/s, 1.48-1.63 times zlib's inflate;
//   now: 773-907 MB/s, 1.98-2.22 times inflate (median of eight runs 2.08).
// Step by step, each against the step before in the same process, alternating,
// median of 7 (host x86-64 -O3 / 32-bit MinGW -O2 under Wine): no tests per token
// in the fast loop +6% / 0; literal runs without a branch +4% / 0; both codes from
// one window and bits left unmasked +8-15% / +6-13%; block copies with kept bytes
// instead of masked copies +9% / +22% (a masked copy reads bytes the one before
// has just written, which the store cannot forward); block copies from a distance
// of eight +6-8% / 0; no record of how far the blocks reached 0 / +8%; pointers
// +1-3% / +3-9%. All together 1.40-1.46 times the old pass on the host and
// 1.51-1.58 times (387-438 to 608-659 MB/s) in the 32-bit build.
// Tried and not kept: a 2048-entry table of both codes at once where they fit in
// eleven bits (85% of matches) 0 / -4 to -6%; two blocks per match without a
// branch up to a length of 32, as masked copies -4% / -3%, as block copies -14% /
// -10 to -12%; the match window's words from the eight bytes read for the literal
// run (runs up to four) 0 to +4% / -10%; the flag's word fetched without a branch
// -10% / +2-5%; __builtin_expect on the escape, the distance and the copy loop,
// 16-byte steps for the refill's moves and -O3 for the 32-bit build: no change.
// Found slower before: taking the escape byte and the distance code without
// branches; exact copies with branches on the count; counting the unused bits by
// the sentinel's position instead of a counter.
#include "package/decoder.h"

#include "core/platform.h"

namespace {

inline uint32_t Word(const uint8_t* p) { return p[0] | (p[1] << 8); }

// The four bytes at p, little-endian: two words.
inline uint32_t Pair(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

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

inline void Copy16(uint8_t* to, const uint8_t* from) {
  uint64_t a, b;
  __builtin_memcpy(&a, from, 8);
  __builtin_memcpy(&b, from + 8, 8);
  __builtin_memcpy(to, &a, 8);
  __builtin_memcpy(to + 8, &b, 8);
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

// A match's copy where every byte behind it must stay as it was: masked copies.
__attribute__((always_inline)) inline void CopyMatchExact(uint8_t* to, uint32_t distance, uint32_t length) {
  if (distance >= 16) {
    for (uint32_t i = 0; i < length; i += 16)
      CopyUpTo16(to + i, to + i - distance, length - i < 16 ? length - i : 16);
  } else {
    CopyMatch(to, distance, length);
  }
}

// The distance code from the unused bits and the word behind them; the word is
// taken only when the code reaches into it.
__attribute__((always_inline)) inline uint32_t TakeDistanceHigh(const uint8_t* in, int32_t& ip, uint32_t& bits,
                                                                int& n) {
  uint32_t window = bits | (Word(in + ip) << n);
  uint32_t entry = kDistanceCodes.entry[window & 127];
  int used = static_cast<int>(entry >> 5);
  int fetch = used > n;
  window >>= used;
  n += 16 * fetch - used;
  bits = window & ((1u << n) - 1);
  ip += 2 * fetch;
  return entry & 31;
}

// A match whose flag bit has been taken: its codes and bytes. False on the end
// code; else length and distance.
__attribute__((always_inline)) inline bool TakeMatch(const uint8_t* in, int32_t& ip, uint32_t& bits, int& n,
                                                     uint32_t& length, uint32_t& distance) {
  uint32_t window = bits | (Word(in + ip) << n);
  int ones = __builtin_ctz(~(window >> 1));
  if (ones > 11) ones = 11;
  int used = 1 + ones + (ones < 11 ? 1 : 0);
  int32_t code = 2 + static_cast<int32_t>(window & 1) + 2 * ones;
  int fetch = used > n;
  window >>= used;
  n += 16 * fetch - used;
  bits = window & ((1u << n) - 1);
  ip += 2 * fetch;

  if (code == 7) {
    uint32_t c = in[ip++];
    if (c == 255) return false;
    length = c + 25;
  } else {
    length = static_cast<uint32_t>(code - (code > 7));
  }
  uint32_t high = length != 2 ? TakeDistanceHigh(in, ip, bits, n) : 0;
  distance = high * 256 + in[ip++];
  return true;
}

// Far from the limits, copies write whole blocks (sixteen bytes, or two halves
// of eight) and so change up to fifteen bytes behind outPos. Those bytes are
// kept first: before a block is written at op, the 16-byte aligned block (by
// address) that starts sixteen to thirty-one bytes further on, which no write
// has reached yet, goes into a ring of four (the byte at address a at
// saved[a & 63]). As op moves by at most sixteen from one block write to the
// next, every aligned block that a write reaches was kept before, and the
// sixteen bytes behind outPos are in the ring when they are put back.
struct KeptBytes {
  uint8_t saved[64];
};

__attribute__((always_inline)) inline void Keep(KeptBytes& k, const uint8_t* op) {
  uintptr_t block = (reinterpret_cast<uintptr_t>(op) + 31) & ~static_cast<uintptr_t>(15);
  Copy16(k.saved + (block & 63), reinterpret_cast<const uint8_t*>(block));
}

__attribute__((always_inline)) inline void PutBack(const KeptBytes& k, uint8_t* from, uint8_t* to) {
  for (uint8_t* p = from; p < to; p++) *p = k.saved[reinterpret_cast<uintptr_t>(p) & 63];
}

__attribute__((always_inline)) inline void CopyMatchBlocks(KeptBytes& k, uint8_t* op, uint32_t distance,
                                                           uint32_t length) {
  if (distance >= 8) {
    // Two halves: from a distance of eight on, the second may read what the
    // first wrote.
    for (uint32_t i = 0; i < length; i += 16) {
      uint8_t* to = op + i;
      Keep(k, to);
      Copy8(to, to - distance);
      Copy8(to + 8, to + 8 - distance);
    }
  } else {
    // Exact copies here; the blocks that op passes are kept all the same. A
    // distance of 0 (damage) leaves the bytes as they were: put back the kept ones.
    uint8_t* end = op + length;
    if (distance == 0) {
      PutBack(k, op, length < 16 ? end : op + 16);
    } else {
      CopyMatch(op, distance, length);
    }
    for (uint8_t* at = op; at <= end; at += 16) Keep(k, at);
    Keep(k, end);
  }
}

// A match whose flag is bit 0 of bits (n >= 1 bits there, anything above them),
// far from the limits. The codes come from 32 bits: the unused bits and the two
// words behind them, which the codes take in turn unless an escape byte stands
// between them. Leaves anything above the n unused bits.
__attribute__((always_inline)) inline bool TakeMatchFast(const uint8_t*& ipRef, uint32_t& bitsRef, int& nRef,
                                                         uint32_t& lengthRef, uint32_t& distanceRef) {
  const uint8_t* ip = ipRef;
  int n = nRef;
  uint32_t pair = Pair(ip);
  uint32_t window = (bitsRef & ((1u << n) - 1)) | (pair << n);
  int ones = __builtin_ctz(~(window >> 2));
  if (ones > 11) ones = 11;
  int usedL = 2 + ones + (ones < 11 ? 1 : 0);
  int32_t code = 2 + static_cast<int32_t>((window >> 1) & 1) + 2 * ones;
  if (code == 7) {
    // Escape: the byte stands behind the length code's bits.
    int left = n - usedL;
    ip += 2 * ((15 - left) >> 4);
    n = left & 15;
    uint32_t bits = (window >> usedL) & ((1u << n) - 1);
    uint32_t c = *ip++;
    if (c == 255) {
      ipRef = ip;
      bitsRef = bits;
      nRef = n;
      return false;
    }
    lengthRef = c + 25;
    int32_t at = 0;
    uint32_t high = TakeDistanceHigh(ip, at, bits, n);
    distanceRef = high * 256 + ip[at];
    ipRef = ip + at + 1;
    bitsRef = bits;
    nRef = n;
    return true;
  }
  uint32_t length = static_cast<uint32_t>(code - (code > 7));
  uint32_t entry = kDistanceCodes.entry[(window >> usedL) & 127];
  // A length of 2 has no distance code: high 0, no bits.
  uint32_t keep = 0u - (length != 2);
  uint32_t high = entry & 31 & keep;
  int used = usedL + static_cast<int>((entry >> 5) & keep);
  // Bits left over: used - n of them came from the words (0 to 32).
  int left = n - used;
  uint32_t rest = window >> used;
  if (left < -16) rest = pair >> (used - n);  // into the second word: the window lacks its top
  ip += 2 * ((15 - left) >> 4);
  distanceRef = high * 256 + *ip;
  lengthRef = length;
  ipRef = ip + 1;
  bitsRef = rest;
  nRef = left & 15;
  return true;
}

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
  uint32_t length, distance;

  // Far from both limits a word, a run of literals and a match all start inside
  // them, so they go without the tests of every token.
  const int32_t fastInEnd = inLimit - 18;
  const int32_t fastOutEnd = outLimit - 16;
  if (ip < fastInEnd && op < fastOutEnd) {
    const uint8_t* inPtr = in + ip;
    uint8_t* outPtr = out + op;
    const uint8_t* const inEnd = in + fastInEnd;
    uint8_t* const outEnd = out + fastOutEnd;
    KeptBytes kept;
    Keep(kept, outPtr - 32);  // the aligned blocks that the first write reaches
    Keep(kept, outPtr - 16);
    bool more = true;
    while (inPtr < inEnd && outPtr < outEnd) {
      if (n == 0) {
        bits = Word(inPtr);
        n = 16;
        inPtr += 2;
      }
      int32_t run = __builtin_ctz(bits | (1u << n));
      Keep(kept, outPtr);
      Copy16(outPtr, inPtr);
      bits >>= run;
      n -= run;
      inPtr += run;
      outPtr += run;
      if (n == 0) continue;
      if (!TakeMatchFast(inPtr, bits, n, length, distance)) {
        more = false;
        break;
      }
      CopyMatchBlocks(kept, outPtr, distance, length);
      outPtr += length;
    }
    bits &= (1u << n) - 1;
    PutBack(kept, outPtr, outPtr + 16);
    ip = static_cast<int32_t>(inPtr - in);
    op = static_cast<int32_t>(outPtr - out);
    if (!more) goto done;
  }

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
    bits >>= 1;
    n--;
    if (!TakeMatch(in, ip, bits, n, length, distance)) break;
    CopyMatchExact(out + op, distance, length);
    op += static_cast<int32_t>(length);
  }

done:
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
