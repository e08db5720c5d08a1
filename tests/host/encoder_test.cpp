// The XCD encoder, held against the setup program's own stream decoder driven
// the way the install run drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "package/decoder.h"
#include "tests/host/support/xcd_streams.h"
#include "tools/xcd/encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
const xcd::Level kLevels[] = {xcd::Level::Fast, xcd::Level::Normal, xcd::Level::Best};

struct Random {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
  uint8_t Byte() { return static_cast<uint8_t>(Next()); }
};

Bytes RandomBytes(size_t n, uint64_t seed) {
  Random r{seed};
  Bytes b(n);
  for (auto& x : b) x = r.Byte();
  return b;
}

Bytes TextLike(size_t n, uint64_t seed) {
  static const char* const kWords[] = {"the ", "package ", "stream ", "of ", "Tovan ", "files ", "group ",
                                       "and ", "setup ", "to ", "a ", "decoder ", "window ", "\r\n", "install "};
  Random r{seed};
  Bytes b;
  while (b.size() < n) {
    const char* w = kWords[r.Next() % 15];
    b.insert(b.end(), w, w + strlen(w));
  }
  b.resize(n);
  return b;
}

// Random stretches, zero runs, text, and copies of earlier data from every
// distance: long matches, far matches and incompressible input in one stream.
Bytes Mixed(size_t n, uint64_t seed) {
  Random r{seed};
  Bytes b;
  while (b.size() < n) {
    size_t len = 1000 + r.Next() % 60000;
    switch (r.Next() % 4) {
      case 0: {
        Bytes x = RandomBytes(len, r.Next());
        b.insert(b.end(), x.begin(), x.end());
        break;
      }
      case 1: b.insert(b.end(), len, static_cast<uint8_t>(r.Next())); break;
      case 2: {
        Bytes x = TextLike(len, r.Next());
        b.insert(b.end(), x.begin(), x.end());
        break;
      }
      default:
        for (size_t i = 0; i < len && b.size() > 8191; i++) b.push_back(b[b.size() - 1 - r.Next() % 8191]);
        break;
    }
  }
  b.resize(n);
  return b;
}

// How far tokens ran past the input limit of a full chunk and matches past the
// end of the work area, at the end of any pass.
struct Overruns {
  int input = 0;
  int output = 0;
};

// Puts the stream behind 10000 other bytes of a file (as the header and lists
// precede it in a setup file) and unpacks size bytes like the install run: begin,
// hand out in pieces of file-like sizes, refill when nothing is left.
Bytes Unpack(const Bytes& stream, size_t size, Overruns* overruns = nullptr) {
  const int32_t kStreamPos = 10000;
  RecordingSource source;
  source.file = RandomBytes(kStreamPos, 99);
  source.file.insert(source.file.end(), stream.begin(), stream.end());
  DecoderBuffers buffers(&source);
  StreamDecoder& d = buffers.decoder;
  Overruns seen;
  auto look = [&] {
    if (d.outPos > kWorkEnd) seen.output = std::max(seen.output, d.outPos - kWorkEnd);
    if (d.inLimit == kFullInLimit && d.inPos > d.inLimit) seen.input = std::max(seen.input, d.inPos - d.inLimit);
  };
  Bytes got;
  if (!BeginStream(d, kStreamPos, static_cast<int32_t>(stream.size()))) return got;
  look();
  Random pieces{size};
  int idleRefills = 0;
  while (got.size() < size) {
    if (AvailableBytes(d) == 0) {
      if (++idleRefills > 3 || !RefillStream(d)) break;  // a sound stream yields bytes on every refill
      look();
      continue;
    }
    idleRefills = 0;
    size_t k = std::min<size_t>(
        {size - got.size(), static_cast<size_t>(AvailableBytes(d)), 1 + pieces.Next() % 50000});
    got.insert(got.end(), AvailableData(d), AvailableData(d) + k);
    HandOut(d, static_cast<int32_t>(k));
  }
  if (overruns) *overruns = seen;
  return got;
}

Bytes EncodeAll(const Bytes& data, xcd::Level level) { return xcd::Encode(data.data(), data.size(), level); }

void ExpectRoundTrip(const Bytes& data, xcd::Level level, Overruns* overruns = nullptr) {
  Bytes stream = EncodeAll(data, level);
  ASSERT_GE(stream.size(), 9u);
  EXPECT_EQ(0, memcmp(stream.data(), "\x1BXCD\0\0", 6));
  EXPECT_EQ(255, stream.back()) << "the end code's byte closes the stream";
  Bytes got = Unpack(stream, data.size(), overruns);
  ASSERT_EQ(data.size(), got.size());
  EXPECT_TRUE(got == data) << "first difference at "
                           << (std::mismatch(data.begin(), data.end(), got.begin()).first - data.begin());
}

TEST(Encoder, EmptyInputGivesTheSmallestStream) {
  // Signature, one word holding the end code's bits (1 1110), the byte 255.
  const Bytes expected = {0x1B, 0x58, 0x43, 0x44, 0x00, 0x00, 0x0F, 0x00, 0xFF};
  for (xcd::Level level : kLevels) {
    EXPECT_EQ(expected, xcd::Encode(nullptr, 0, level)) << xcd::LevelName(level);
  }
  // The install run begins it and finds nothing to hand out.
  RecordingSource source;
  source.file = expected;
  DecoderBuffers buffers(&source);
  ASSERT_TRUE(BeginStream(buffers.decoder, 0, 9));
  EXPECT_EQ(0, AvailableBytes(buffers.decoder));
}

TEST(Encoder, RoundTripsThroughTheDecoder) {
  struct Case {
    const char* name;
    Bytes data;
  };
  const Case cases[] = {
      {"one byte", Bytes{0x41}},
      {"17 literals", RandomBytes(17, 1)},
      {"random", RandomBytes(100000, 2)},
      {"zeros", Bytes(300000, 0)},
      {"period 8191", [] {
         Bytes unit = RandomBytes(8191, 3), b;
         for (int i = 0; i < 6; i++) b.insert(b.end(), unit.begin(), unit.end());
         return b;
       }()},
      {"text", TextLike(400000, 4)},
  };
  for (const Case& c : cases)
    for (xcd::Level level : kLevels) {
      SCOPED_TRACE(std::string(c.name) + ", " + xcd::LevelName(level));
      ExpectRoundTrip(c.data, level);
    }
}

TEST(Encoder, TokensStraddleChunksAndMatchesRunPastTheWorkArea) {
  const Bytes data = Mixed(1500000, 5);
  for (xcd::Level level : kLevels) {
    SCOPED_TRACE(xcd::LevelName(level));
    Overruns overruns;
    ExpectRoundTrip(data, level, &overruns);
    EXPECT_GT(overruns.input, 0) << "no pass ended with a token that ran past the input limit";
    EXPECT_GT(overruns.output, 0) << "no pass ended with a match that ran past the work area";
  }
}

// Streams whose length is exactly one chunk, or one byte more: the last refill
// reads again what was read before. Random bytes pack to literals, and where a
// literal begins a new flag word the stream grows by 3 bytes, so the input's
// length alone may step over the wanted length; a run of zeros ahead of the
// random bytes (a literal and a copy) moves the flag words until it is hit.
TEST(Encoder, StreamsOfExactlyOneChunk) {
  const Bytes pool = RandomBytes(40000, 6);
  for (xcd::Level level : kLevels)
    for (size_t want : {size_t{kChunkSize}, size_t{kChunkSize} + 1}) {
      SCOPED_TRACE(std::string(xcd::LevelName(level)) + ", " + std::to_string(want));
      Bytes input, stream;
      for (size_t zeros = 0; zeros < 20 && stream.size() != want; zeros++) {
        // Random input packs to a little more than its length: start below want and grow.
        input.assign(zeros, 0);
        input.insert(input.end(), pool.begin(), pool.begin() + static_cast<ptrdiff_t>(want * 8 / 9 - 100));
        for (size_t next = input.size() - zeros; next < pool.size(); next++) {
          stream = xcd::Encode(input.data(), input.size(), level);
          if (stream.size() >= want) break;
          input.push_back(pool[next]);
        }
      }
      ASSERT_EQ(stream.size(), want) << "no input of this kind packs to exactly this length";
      EXPECT_TRUE(Unpack(stream, input.size()) == input);
    }
}

// Copies of every length 2 to 279 and from every distance class planted in
// random bytes: every length code (with the escape) and every distance code
// must appear, and the stream must still unpack.
TEST(Encoder, EmitsEveryLengthAndDistanceCode) {
  Random r{7};
  Bytes data = RandomBytes(9000, 8);
  auto plant = [&](int length, int distance) {
    Bytes gap = RandomBytes(300, r.Next());
    data.insert(data.end(), gap.begin(), gap.end());
    for (int i = 0; i < length; i++) data.push_back(data[data.size() - static_cast<size_t>(distance)]);
  };
  for (int length = 2; length <= 279; length++) plant(length, 1 + static_cast<int>(r.Next() % 255));
  for (int high = 0; high < 32; high++) plant(3 + high % 5, high * 256 + 1 + static_cast<int>(r.Next() % 255));
  plant(6, 8191);
  for (xcd::Level level : kLevels) {
    SCOPED_TRACE(xcd::LevelName(level));
    Bytes stream;
    xcd::Encoder encoder(level, [&](const uint8_t* p, size_t n) { stream.insert(stream.end(), p, p + n); });
    encoder.Write(data.data(), data.size());
    encoder.Finish();
    const xcd::EncoderStats& stats = encoder.stats();
    for (int code = 2; code <= 25; code++) EXPECT_GT(stats.lengthCodes[code], 0u) << "length code " << code;
    for (int high = 0; high < 32; high++) EXPECT_GT(stats.distanceCodes[high], 0u) << "distance high " << high;
    EXPECT_EQ(stream.size(), encoder.packedSize());
    EXPECT_EQ(data.size(), encoder.unpackedSize());
    EXPECT_TRUE(Unpack(stream, data.size()) == data);
  }
}

TEST(Encoder, OutputDoesNotDependOnHowInputIsCut) {
  const Bytes data = Mixed(1200000, 9);
  for (xcd::Level level : kLevels) {
    SCOPED_TRACE(xcd::LevelName(level));
    Bytes whole = EncodeAll(data, level);
    Bytes pieces;
    xcd::Encoder encoder(level, [&](const uint8_t* p, size_t n) { pieces.insert(pieces.end(), p, p + n); });
    const size_t cuts[] = {1, 7, 4096, 300001, 65536, 3};
    size_t pos = 0;
    for (int i = 0; pos < data.size(); i++) {
      size_t n = std::min(cuts[i % 6], data.size() - pos);
      encoder.Write(data.data() + pos, n);
      pos += n;
    }
    encoder.Finish();
    EXPECT_TRUE(whole == pieces);
  }
}

// The best level's parse costs no more than the other levels' and never more
// than storing every byte as a literal (9 bits each, in whole words).
TEST(Encoder, BestLevelIsTheCheapest) {
  for (const Bytes& data : {TextLike(300000, 10), Mixed(600000, 11), RandomBytes(50000, 12)}) {
    size_t fast = EncodeAll(data, xcd::Level::Fast).size();
    size_t normal = EncodeAll(data, xcd::Level::Normal).size();
    size_t best = EncodeAll(data, xcd::Level::Best).size();
    size_t allLiterals = 6 + data.size() + 2 * ((data.size() + 5 + 15) / 16) + 1;
    EXPECT_LE(best, normal);
    EXPECT_LE(normal, fast);
    EXPECT_LE(best, allLiterals);
  }
}

}  // namespace
