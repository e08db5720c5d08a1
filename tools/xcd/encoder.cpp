// XCD stream encoder: input buffering, token writing, and the hash-chain parsers
// of the fast and normal levels. The best level's parser is in optimal.cpp.
#include "tools/xcd/encoder.h"

#include <string.h>

#include <algorithm>

#include "tools/xcd/encoder_impl.h"

namespace xcd {

bool ParseLevel(const std::string& name, Level* level) {
  if (name == "fast") *level = Level::Fast;
  else if (name == "normal") *level = Level::Normal;
  else if (name == "best") *level = Level::Best;
  else return false;
  return true;
}

const char* LevelName(Level level) {
  switch (level) {
    case Level::Fast: return "fast";
    case Level::Normal: return "normal";
    case Level::Best: return "best";
  }
  return "?";
}

namespace {

struct ChainParams {
  int depth;  // candidates looked at per position
  bool lazy;  // try the next position before taking a match
  int goodEnough;  // a match this long is taken without trying the next position
};

ChainParams ParamsFor(Level level) {
  if (level == Level::Fast) return ChainParams{6, false, 0};
  return ChainParams{96, true, 64};
}

}  // namespace

Encoder::Impl::Impl(Level lvl, Encoder::Sink s)
    : level(lvl), sink(std::move(s)), buf(kHistory + kBlock + kLookahead) {
  head2.assign(size_t{1} << 16, kNone);
  head3.assign(size_t{1} << kHashBits, kNone);
  if (level == Level::Best) {
    son.assign(2 * kWindowSlots, kNone);
    cost.resize(kBlock + 1);
    stepLen.resize(kBlock + 1);
    stepDist.resize(kBlock + 1);
  } else {
    prev.assign(kWindowSlots, kNone);
  }
  for (uint8_t b : kSignature) writer.PutByte(b);
}

// ---- tokens

void Encoder::Impl::EmitLiteral(uint8_t b) {
  writer.PutBit(0);
  writer.PutByte(b);
  stats.literals++;
}

void Encoder::Impl::EmitMatch(int length, int distance) {
  writer.PutBit(1);
  int code = CodeForLength(length);
  stats.lengthCodes[code]++;
  if (length > 2) stats.distanceCodes[distance >> 8]++;
  writer.Put(LengthCode(code));
  if (code == kEscapeCode) writer.PutByte(static_cast<uint8_t>(length - kEscapeBase));
  if (length > 2) writer.Put(DistanceCode(distance >> 8));
  writer.PutByte(static_cast<uint8_t>(distance & 255));
}

void Encoder::Impl::EmitEnd() {
  writer.PutBit(1);
  writer.Put(LengthCode(kEscapeCode));
  writer.PutByte(kEndByte);
}

void Encoder::Impl::Drain(bool all) {
  size_t n = all ? writer.size() : writer.FinalSize();
  if (n == 0) return;
  sink(writer.data(), n);
  packed += n;
  writer.Consume(n);
}

// ---- hash chains

void Encoder::Impl::InsertUpTo(int64_t target) {
  int64_t end = End();
  for (; inserted < target; inserted++) {
    if (end - inserted < 2) continue;
    const uint8_t* p = At(inserted);
    head2[Pair(p)] = inserted;
    if (end - inserted < 3) continue;
    uint32_t h = Hash3(p);
    prev[static_cast<size_t>(inserted) & kWindowMask] = head3[h];
    head3[h] = inserted;
  }
}

Match Encoder::Impl::FindChain(int64_t pos, int depth) {
  InsertUpTo(pos);
  Match best{0, 0};
  int bestScore = 0;
  int64_t avail = End() - pos;
  if (avail < 2) return best;
  int limit = static_cast<int>(std::min<int64_t>(kMaxMatch, avail));
  const uint8_t* cur = At(pos);

  // Length 2 needs no distance code but a distance below 256; the nearest
  // earlier occurrence of the pair is the one to try.
  int64_t c2 = head2[Pair(cur)];
  if (pos - c2 <= kMaxShortDistance) {
    int d = static_cast<int>(pos - c2);
    int len = MatchLength(At(c2), cur, limit);
    best = Match{len, d};
    bestScore = len * kLiteralCost - MatchCost(len, d);
  }
  if (limit < 3) return best;

  int64_t cand = head3[Hash3(cur)];
  while (depth-- > 0) {
    int64_t d = pos - cand;
    if (d > kMaxDistance) break;
    const uint8_t* p = At(cand);
    // Candidates come nearest first, so a farther one pays off only when longer.
    if (p[best.length] == cur[best.length] && p[0] == cur[0]) {
      int len = MatchLength(p, cur, limit);
      if (len > best.length && len >= 3) {
        int score = len * kLiteralCost - MatchCost(len, static_cast<int>(d));
        if (score > bestScore) {
          best = Match{len, static_cast<int>(d)};
          bestScore = score;
          if (len == limit) break;
        }
      }
    }
    cand = prev[static_cast<size_t>(cand) & kWindowMask];
  }
  return best;
}

int Score(Match m) { return m.length ? m.length * kLiteralCost - MatchCost(m.length, m.distance) : 0; }

// Encodes positions before limit; may stop a little short of it when a lazy
// decision would have to look at limit. The position it stops at is searched
// again on the next call, with the same result.
void Encoder::Impl::ParseChains(int64_t limit) {
  ChainParams params = ParamsFor(level);
  while (pos < limit) {
    Match m = pending.length ? pending : FindChain(pos, params.depth);
    pending = Match{0, 0};
    if (params.lazy && m.length >= 2 && m.length < params.goodEnough) {
      if (pos + 1 >= limit && !finishing) {
        // The next position's search must wait for more input; keep this one.
        pending = m;
        return;
      }
      if (pos + 1 < End()) {
        Match next = FindChain(pos + 1, params.depth);
        if (Score(next) > Score(m)) {
          EmitLiteral(*At(pos));
          pos++;
          pending = next;
          continue;
        }
      }
    }
    if (m.length >= 2) {
      EmitMatch(m.length, m.distance);
      pos += m.length;
    } else {
      EmitLiteral(*At(pos));
      pos++;
    }
  }
}

// ---- buffering

void Encoder::Impl::Compress(bool final) {
  finishing = final;
  int64_t end = End();
  if (level == Level::Best) {
    if (final) {
      while (pos < end) OptimalBlock(std::min<int64_t>(end, pos + kBlock));
    } else {
      while (pos + kBlock + kLookahead <= end) OptimalBlock(pos + kBlock);
    }
  } else {
    ParseChains(final ? end : end - kLookahead);
  }
  if (writer.size() >= (size_t{1} << 20) || final) Drain(false);
}

void Encoder::Impl::Write(const uint8_t* data, size_t size) {
  total += size;
  while (size > 0) {
    size_t room = buf.size() - fill;
    size_t n = std::min(room, size);
    memcpy(buf.data() + fill, data, n);
    fill += n;
    data += n;
    size -= n;
    if (fill == buf.size()) {
      Compress(false);
      // Keep the window behind the next position (and the pending lookahead).
      int64_t keep = std::max<int64_t>(base, pos - kHistory);
      size_t drop = static_cast<size_t>(keep - base);
      memmove(buf.data(), buf.data() + drop, fill - drop);
      fill -= drop;
      base = keep;
    }
  }
}

void Encoder::Impl::Finish() {
  Compress(true);
  EmitEnd();
  Drain(true);
}

// ---- public face

Encoder::Encoder(Level level, Sink sink) : impl_(new Impl(level, std::move(sink))) {}
Encoder::~Encoder() = default;
void Encoder::Write(const uint8_t* data, size_t size) { impl_->Write(data, size); }
void Encoder::Finish() { impl_->Finish(); }
uint64_t Encoder::unpackedSize() const { return impl_->total; }
uint64_t Encoder::packedSize() const { return impl_->packed; }
const EncoderStats& Encoder::stats() const { return impl_->stats; }

std::vector<uint8_t> Encode(const uint8_t* data, size_t size, Level level) {
  std::vector<uint8_t> out;
  Encoder encoder(level, [&out](const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); });
  encoder.Write(data, size);
  encoder.Finish();
  return out;
}

}  // namespace xcd
