// Inside of the XCD encoder, shared by the parsers.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

#include "tools/xcd/bit_writer.h"
#include "tools/xcd/encoder.h"
#include "tools/xcd/format.h"

namespace xcd {

struct Match {
  int length;  // 0: none
  int distance;
};

// Positions are absolute offsets in the unpacked stream.
constexpr int64_t kNone = INT64_MIN / 4;   // "no position": farther than any window
constexpr int kWindowSlots = 8192;         // power of two above the largest distance
constexpr size_t kWindowMask = kWindowSlots - 1;
constexpr int64_t kHistory = kWindowSlots;
constexpr int64_t kLookahead = 512;        // input kept ahead of the parse (> one match + lazy step)
constexpr int64_t kBlock = int64_t{1} << 18;  // positions per optimal-parse block
constexpr int kHashBits = 16;

inline uint32_t Pair(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
inline uint32_t Hash3(const uint8_t* p) {
  uint32_t v = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
  return (v * 2654435761u) >> (32 - kHashBits);
}
inline int MatchLength(const uint8_t* a, const uint8_t* b, int limit) {
  int n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    memcpy(&x, a + n, 8);
    memcpy(&y, b + n, 8);
    if (x != y) return n + __builtin_ctzll(x ^ y) / 8;
    n += 8;
  }
  while (n < limit && a[n] == b[n]) n++;
  return n;
}

struct Encoder::Impl {
  Impl(Level level, Encoder::Sink sink);

  void Write(const uint8_t* data, size_t size);
  void Finish();
  void Compress(bool final);
  void Drain(bool all);

  void EmitLiteral(uint8_t b);
  void EmitMatch(int length, int distance);
  void EmitEnd();

  // hash chains (fast, normal)
  void InsertUpTo(int64_t target);
  Match FindChain(int64_t pos, int depth);
  void ParseChains(int64_t limit);

  // binary tree and optimal parse (best)
  int FindTree(int64_t pos, int limit, Match* out);
  void OptimalBlock(int64_t blockEnd);

  const uint8_t* At(int64_t p) const { return buf.data() + (p - base); }
  int64_t End() const { return base + static_cast<int64_t>(fill); }

  Level level;
  Encoder::Sink sink;
  BitWriter writer;
  uint64_t total = 0;
  uint64_t packed = 0;
  EncoderStats stats;

  std::vector<uint8_t> buf;  // unpacked bytes from position base on
  int64_t base = 0;
  size_t fill = 0;
  int64_t pos = 0;           // next position to encode
  bool finishing = false;

  std::vector<int64_t> head2;  // last position of each byte pair
  std::vector<int64_t> head3;  // hash chains / tree roots by 3-byte hash
  std::vector<int64_t> prev;   // hash chain links, by position in the window
  int64_t inserted = 0;        // positions before this are in the chains
  Match pending{0, 0};         // search result for pos kept across calls

  std::vector<int64_t> son;    // tree children (two per window slot)
  std::vector<uint32_t> cost;  // optimal parse: least cost to reach each position of the block
  std::vector<uint16_t> stepLen;   // 1: literal
  std::vector<uint16_t> stepDist;
  std::vector<uint32_t> tokens;    // parse of a block, back to front
};

}  // namespace xcd
