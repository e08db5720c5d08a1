// Best level: a binary-tree match finder and the parse of least exact bit cost.
//
// The tree of each 3-byte hash bucket is ordered by the bytes that follow each
// position (up to the longest match) and by age from the root down, the newest
// position at the root. Walking it from the root meets, for every length, the
// nearest earlier position with at least that length in common, which is the
// cheapest distance for that length: the distance code only grows with distance.
//
// The parse is a shortest path over the positions of a block: every position is
// reached from an earlier one by a literal (9 bits) or by a match of any length
// from 2 up to the longest found there, each costed exactly in control bits plus
// 8 per byte. The words the control bits travel in add only the unused bits of
// the stream's last word, which no parse can change.
#include <algorithm>

#include "tools/xcd/encoder_impl.h"

namespace xcd {

namespace {

constexpr int kTreeCut = 256;  // tree nodes visited per position at most
constexpr int kNiceLength = 160;  // a match this long is taken without weighing the positions it covers

struct CostTables {
  int length[kMaxMatch + 1];  // flag, length code, escape byte, distance byte
  int distance[32];           // distance code
  constexpr CostTables() : length(), distance() {
    for (int len = 2; len <= kMaxMatch; len++)
      length[len] = MatchCost(len, 1) - (len > 2 ? DistanceCode(0).count : 0);
    for (int high = 0; high < 32; high++) distance[high] = DistanceCode(high).count;
  }
};
constexpr CostTables kCosts;

}  // namespace

// Inserts pos into its tree and writes the matches found there, at least 3 long,
// into out: lengths rising, each at the nearest distance that has it.
int Encoder::Impl::FindTree(int64_t p, int limit, Match* out) {
  const uint8_t* cur = At(p);
  uint32_t h = Hash3(cur);
  int64_t cand = head3[h];
  head3[h] = p;
  size_t slot = static_cast<size_t>(p) & kWindowMask;
  int64_t* less = &son[2 * slot];        // where the next smaller node goes
  int64_t* greater = &son[2 * slot + 1];  // where the next greater node goes
  int lenLess = 0, lenGreater = 0;
  int best = 2;
  int count = 0;
  for (int cut = kTreeCut;; cut--) {
    int64_t d = p - cand;
    if (d > kMaxDistance || cut == 0) {
      *less = *greater = kNone;
      return count;
    }
    int64_t* pair = &son[2 * (static_cast<size_t>(cand) & kWindowMask)];
    const uint8_t* q = At(cand);
    int len = std::min(lenLess, lenGreater);
    if (q[len] == cur[len]) {
      len += MatchLength(q + len + 1, cur + len + 1, limit - len - 1) + 1;
      if (len > best) {
        best = len;
        out[count++] = Match{len, static_cast<int>(d)};
        if (len == limit) {
          // Same key: the new node takes over the old one's children.
          *less = pair[0];
          *greater = pair[1];
          return count;
        }
      }
    }
    if (q[len] < cur[len]) {
      *less = cand;
      less = pair + 1;
      cand = *less;
      lenLess = len;
    } else {
      *greater = cand;
      greater = pair;
      cand = *greater;
      lenGreater = len;
    }
  }
}

void Encoder::Impl::OptimalBlock(int64_t blockEnd) {
  const int64_t start = pos;
  const int n = static_cast<int>(blockEnd - start);
  const int64_t end = End();
  std::fill(cost.begin(), cost.begin() + n + 1, UINT32_MAX);
  cost[0] = 0;
  Match found[kMaxMatch + 1];

  auto relax = [this](int j, uint32_t c, int len, int dist) {
    if (c < cost[j]) {
      cost[j] = c;
      stepLen[j] = static_cast<uint16_t>(len);
      stepDist[j] = static_cast<uint16_t>(dist);
    }
  };

  int skipTo = 0;
  for (int i = 0; i < n; i++) {
    int64_t p = start + i;
    int limit = static_cast<int>(std::min<int64_t>(kMaxMatch, end - p));
    int count = limit >= 3 ? FindTree(p, limit, found) : 0;
    int64_t near2 = kNone;
    if (limit >= 2) {
      uint32_t pair = Pair(At(p));
      near2 = head2[pair];
      head2[pair] = p;
    }
    if (i < skipTo) continue;

    uint32_t c = cost[i];
    relax(i + 1, c + kLiteralCost, 1, 0);
    int room = std::min(limit, n - i);
    if (room >= 2 && p - near2 <= kMaxShortDistance)
      relax(i + 2, c + kCosts.length[2], 2, static_cast<int>(p - near2));
    int len = 3;
    for (int k = 0; k < count; k++) {
      int top = std::min(found[k].length, room);
      int dist = found[k].distance;
      uint32_t base = c + kCosts.distance[dist >> 8];
      for (; len <= top; len++) relax(i + len, base + kCosts.length[len], len, dist);
    }
    if (count > 0 && found[count - 1].length >= kNiceLength)
      skipTo = i + std::min(found[count - 1].length, room);
  }

  tokens.clear();
  for (int j = n; j > 0; j -= stepLen[j]) tokens.push_back(uint32_t{stepLen[j]} << 16 | stepDist[j]);
  for (size_t k = tokens.size(); k-- > 0;) {
    int len = static_cast<int>(tokens[k] >> 16);
    if (len == 1) {
      EmitLiteral(*At(pos));
    } else {
      EmitMatch(len, static_cast<int>(tokens[k] & 0xFFFF));
    }
    pos += len;
  }
}

}  // namespace xcd
