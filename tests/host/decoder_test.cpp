// The XCD stream decoder: the format on hand-made streams, the chunked reading
// by absolute position, the output buffer's history, failures and retries, and
// the fast pass held against the one-bit-at-a-time pass on arbitrary bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/platform.h"
#include "hostwin/host_files.h"
#include "package/decoder.h"
#include "tests/host/support/setup_fixture.h"
#include "tests/host/support/xcd_streams.h"

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes b(n);
  for (uint8_t& x : b) x = static_cast<uint8_t>(random());
  return b;
}

// A file with the stream at position (bytes in front of it are filler).
RecordingSource SourceWith(const Bytes& stream, int32_t position) {
  RecordingSource source;
  source.file = RandomBytes(static_cast<size_t>(position), 99);
  source.file.insert(source.file.end(), stream.begin(), stream.end());
  return source;
}

Bytes Unpack(const Bytes& stream, size_t wanted, int32_t position = 4096) {
  RecordingSource source = SourceWith(stream, position);
  DecoderBuffers buffers(&source);
  return UnpackStream(buffers.decoder, position, static_cast<int32_t>(stream.size()), wanted);
}

Bytes Encode(const std::vector<XcdToken>& tokens) {
  XcdTokenWriter writer;
  WriteTokens(writer, tokens);
  writer.End();
  return writer.Bytes();
}

std::vector<XcdToken> LiteralTokens(const Bytes& bytes) {
  std::vector<XcdToken> tokens;
  for (uint8_t b : bytes) tokens.push_back({0, b});
  return tokens;
}

TEST(XcdFormat, TheThreeExampleStreams) {
  Bytes letters;
  for (int i = 0; i < 17; i++) letters.push_back(static_cast<uint8_t>('a' + i));
  Bytes seventeenLiterals = {0x1B, 0x58, 0x43, 0x44, 0x00, 0x00, 0x00, 0x00};
  for (int i = 0; i < 16; i++) seventeenLiterals.push_back(letters[i]);
  for (uint8_t b : {0x1E, 0x00, static_cast<int>('a' + 16), 0xFF}) seventeenLiterals.push_back(b);

  struct Case {
    const char* what;
    Bytes stream;
    std::vector<XcdToken> tokens;
    Bytes output;
  } cases[] = {
      {"literal, match of 4 at distance 1",
       {0x1B, 0x58, 0x43, 0x44, 0x00, 0x00, 0xEA, 0x03, 0x41, 0x01, 0xFF},
       {{0, 0x41}, {4, 1}},
       Bytes(5, 0x41)},
      {"literal, escaped match of 30",
       {0x1B, 0x58, 0x43, 0x44, 0x00, 0x00, 0xDE, 0x07, 0x78, 0x05, 0x01, 0xFF},
       {{0, 0x78}, {30, 1}},
       Bytes(31, 0x78)},
      {"seventeen literals: the second word stands behind the sixteenth", seventeenLiterals,
       LiteralTokens(letters), letters},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Encode(c.tokens), c.stream) << "the token writer lays the tokens out as the example";
    RecordingSource source = SourceWith(c.stream, 2000);
    DecoderBuffers buffers(&source);
    StreamDecoder& d = buffers.decoder;
    ASSERT_TRUE(BeginStream(d, 2000, static_cast<int32_t>(c.stream.size())));
    EXPECT_EQ(Bytes(AvailableData(d), AvailableData(d) + AvailableBytes(d)), c.output);
    EXPECT_EQ(d.inPos, static_cast<int32_t>(c.stream.size())) << "the pass ends on the end code, its last byte";
  }
}

// Every length with distances from every range of the distance code; each stream
// starts with 8191 bytes of history and runs through several refills.
TEST(XcdFormat, EveryLengthCodeAndDistanceCode) {
  const int distances[] = {1,    2,    3,    7,    8,    9,    15,   16,   17,   255,  256,  257,  511,
                           512,  767,  768,  1791, 1792, 3583, 3584, 3840, 4095, 4096, 6000, 8190, 8191};
  for (int distance : distances) {
    SCOPED_TRACE("distance " + std::to_string(distance));
    std::vector<XcdToken> tokens = LiteralTokens(RandomBytes(8191, distance));
    for (int length = 2; length <= 279; length++) {
      if (length == 2 && distance > 255) continue;
      tokens.push_back({length, distance});
      tokens.push_back({0, length});
    }
    Bytes expected = ApplyTokens(tokens);
    EXPECT_EQ(Unpack(Encode(tokens), expected.size()), expected);
  }
}

// A match that starts on the last byte of the work area runs 278 bytes behind it;
// after the refill, a match at the largest distance reads the moved history.
TEST(XcdDecoder, MatchPastTheWorkAreaAndTheMovedHistory) {
  std::vector<XcdToken> tokens = LiteralTokens(RandomBytes(256, 7));
  for (int i = 0; i < 127; i++) tokens.push_back({279, 256});
  tokens.push_back({150, 256});  // 35839 bytes: the next byte is the last of the work area
  tokens.push_back({279, 8191});
  tokens.push_back({279, 8191});
  tokens.push_back({0, 0x55});
  tokens.push_back({100, 8191});
  tokens.push_back({2, 255});
  Bytes expected = ApplyTokens(tokens);
  Bytes stream = Encode(tokens);

  RecordingSource source = SourceWith(stream, 4096);
  DecoderBuffers buffers(&source);
  StreamDecoder& d = buffers.decoder;
  ASSERT_TRUE(BeginStream(d, 4096, static_cast<int32_t>(stream.size())));
  EXPECT_EQ(d.outPos, kWorkEnd + 278);
  EXPECT_EQ(AvailableBytes(d), 35840 + 278);
  HandOut(d, AvailableBytes(d));
  ASSERT_TRUE(RefillStream(d));
  EXPECT_TRUE(std::equal(d.outBuf + kWorkStart - (35840 + 278), d.outBuf + kWorkStart, expected.begin()))
      << "the produced bytes lie right in front of the work area";
  EXPECT_EQ(Bytes(AvailableData(d), AvailableData(d) + AvailableBytes(d)), Bytes(expected.begin() + 36118, expected.end()));
}

TEST(XcdDecoder, InputLimitOfTheFirstChunk) {
  struct Case {
    int32_t packedLength;
    int32_t inLimit;
    int32_t packedLeft;
    int32_t produced;  // words stand at 6 + 18k; each carries sixteen literal flags
  } cases[] = {
      {32768, 32736, 0, 1818 * 16 + 4},
      {32769, 32736, 1, 1818 * 16 + 4},
      {40000, 32736, 7232, 1818 * 16 + 4},
      {32767, 32767, 0, 1820 * 16 + 1},  // a word at inLimit - 1: its first literal only
      {62, 62, 0, 3 * 16 + 1},           // a word at inLimit - 2: its first literal only
      {11, 11, 0, 3},
      {6, 6, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("packed length " + std::to_string(c.packedLength));
    Bytes stream = {0x1B, 0x58, 0x43, 0x44, 0x00, 0x00};
    stream.resize(static_cast<size_t>(c.packedLength), 0x00);  // zero words: all literals
    RecordingSource source = SourceWith(stream, 0);
    DecoderBuffers buffers(&source);
    StreamDecoder& d = buffers.decoder;
    ASSERT_TRUE(BeginStream(d, 0, c.packedLength));
    EXPECT_EQ(d.inLimit, c.inLimit);
    EXPECT_EQ(d.packedLeft, c.packedLeft);
    EXPECT_EQ(d.readPos, c.packedLength - c.packedLeft);
    EXPECT_EQ(AvailableBytes(d), c.produced);
    EXPECT_GE(d.inPos, c.inLimit) << "the pass stopped at the input limit";
    EXPECT_LT(d.inPos, c.inLimit + 6) << "and a token that started before it took at most six bytes";
    ASSERT_EQ(source.reads.size(), 1u);
    EXPECT_EQ(source.reads[0], std::make_pair(0, c.packedLength < 32768 ? c.packedLength : 32768));
  }
}

// Random tokens (literal runs, matches of every size, escapes) over a stream of
// several chunks: tokens meet the chunk boundaries at every kind of offset.
TEST(XcdDecoder, ChunksReadAtExactPositionsAndTokensAcrossTheirEdges) {
  std::mt19937 random(2024);
  std::vector<XcdToken> tokens = LiteralTokens(RandomBytes(300, 1));
  size_t produced = 300;
  while (produced < 900000) {
    int kind = static_cast<int>(random() % 4);
    if (kind < 2) {
      for (int n = static_cast<int>(random() % 40); n >= 0; n--, produced++) tokens.push_back({0, static_cast<int>(random() & 255)});
      continue;
    }
    int length = kind == 2 ? 2 + static_cast<int>(random() % 23) : 25 + static_cast<int>(random() % 255);
    int reach = static_cast<int>(produced < 8191 ? produced : 8191);
    int distance = 1 + static_cast<int>(random() % static_cast<uint32_t>(length == 2 ? 255 : reach));
    tokens.push_back({length, distance});
    produced += static_cast<size_t>(length);
  }
  Bytes expected = ApplyTokens(tokens);
  Bytes stream = Encode(tokens);
  ASSERT_GT(stream.size(), 5u * 32768);

  const int32_t position = 123457;
  RecordingSource source = SourceWith(stream, position);
  DecoderBuffers buffers(&source);
  StreamDecoder& d = buffers.decoder;
  ASSERT_TRUE(BeginStream(d, position, static_cast<int32_t>(stream.size())));
  Bytes got(AvailableData(d), AvailableData(d) + AvailableBytes(d));
  HandOut(d, AvailableBytes(d));
  while (got.size() < expected.size()) {
    int32_t carry = 32768 - d.inPos > 0 ? 32768 - d.inPos : 0;
    Bytes unread(d.inBuf + d.inPos, d.inBuf + d.inPos + carry);
    ASSERT_TRUE(RefillStream(d));
    EXPECT_TRUE(std::equal(unread.begin(), unread.end(), d.inBuf)) << "the untaken input moves to the front";
    EXPECT_EQ(source.destinations.back(), carry) << "and the chunk goes behind it";
    int32_t filled = carry + source.reads.back().second;
    EXPECT_EQ(d.inLimit, filled == 32768 ? 32736 : filled);
    got.insert(got.end(), AvailableData(d), AvailableData(d) + AvailableBytes(d));
    HandOut(d, AvailableBytes(d));
  }
  got.resize(expected.size());
  EXPECT_TRUE(got == expected);

  // The reads cover the stream once, in order, none longer than a chunk.
  const int32_t end = position + static_cast<int32_t>(stream.size());
  int32_t next = position;
  for (const auto& read : source.reads) {
    if (next == end) break;  // what follows reads the last 1024 bytes again
    EXPECT_EQ(read.first, next);
    EXPECT_GT(read.second, 0);
    EXPECT_LE(read.second, 32768);
    next += read.second;
  }
  EXPECT_EQ(next, end);
}

// A short stream that unpacks to far more than the work area: every refill after
// the stream is all read takes from its last 1024 bytes, which are never decoded.
TEST(XcdDecoder, RefillsBehindTheStreamReadItsLast1024BytesAgain) {
  std::vector<XcdToken> tokens = LiteralTokens(RandomBytes(1400, 3));
  for (int i = 0; i < 700; i++) tokens.push_back({279, 1 + (i * 37) % 1400});
  Bytes expected = ApplyTokens(tokens);
  Bytes stream = Encode(tokens);
  ASSERT_GT(stream.size(), 1024u);
  ASSERT_LT(stream.size(), 32768u);

  const int32_t position = 5000;
  const int32_t end = position + static_cast<int32_t>(stream.size());
  RecordingSource source = SourceWith(stream, position);
  source.file.resize(source.file.size() + 5000, 0xEE);  // whatever follows the stream
  DecoderBuffers buffers(&source);
  EXPECT_TRUE(UnpackStream(buffers.decoder, position, static_cast<int32_t>(stream.size()), expected.size()) == expected);

  ASSERT_GE(source.reads.size(), 5u);
  EXPECT_EQ(source.reads[0], std::make_pair(position, static_cast<int32_t>(stream.size())));
  int32_t next = end - 1024;
  for (size_t i = 1; i < source.reads.size(); i++) {
    SCOPED_TRACE("read " + std::to_string(i));
    EXPECT_EQ(source.reads[i].first, next);
    EXPECT_GT(source.reads[i].second, 0);
    next += source.reads[i].second;
    EXPECT_LE(next, end);
    if (next == end) next = end - 1024;
  }
}

bool SameState(const StreamDecoder& a, const StreamDecoder& b) {
  return a.inPos == b.inPos && a.inLimit == b.inLimit && a.bitBuf == b.bitBuf && a.outPos == b.outPos &&
         a.handOutPos == b.handOutPos && a.outLimit == b.outLimit && a.readPos == b.readPos &&
         a.packedLeft == b.packedLeft && a.refillPending == b.refillPending;
}

TEST(XcdDecoder, BeginStreamFailuresChangeNothingAndMayBeRetried) {
  const Bytes good = {0x1B, 0x58, 0x43, 0x44, 0x00, 0x00, 0xEA, 0x03, 0x41, 0x01, 0xFF};
  struct Case {
    const char* what;
    int damagedByte;  // -1: none
    int32_t length;   // as passed to BeginStream
    int failCall;     // 0: none
  } cases[] = {
      {"ESC", 0, 11, 0},          {"X", 1, 11, 0},           {"C", 2, 11, 0},
      {"D", 3, 11, 0},            {"byte 4", 4, 11, 0},      {"byte 5", 5, 11, 0},
      {"packed length 0", -1, 0, 0}, {"length below the signature", -1, 5, 0},
      {"negative length", -1, -32768, 0}, {"length beyond the file", -1, 12, 0},
      {"failed read", -1, 11, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream = good;
    if (c.damagedByte >= 0) stream[static_cast<size_t>(c.damagedByte)] ^= 0x20;
    RecordingSource source = SourceWith(stream, 100);
    if (c.failCall) source.failCalls = {c.failCall};
    DecoderBuffers buffers(&source);
    StreamDecoder& d = buffers.decoder;
    d.inPos = 17;
    d.outPos = d.handOutPos = 40000;
    d.bitBuf = 0x1234;
    d.packedLeft = 99;
    d.readPos = 777;
    StreamDecoder before = d;
    EXPECT_FALSE(BeginStream(d, 100, c.length));
    EXPECT_TRUE(SameState(before, d)) << "no field changed";

    source.file = SourceWith(good, 100).file;
    EXPECT_TRUE(BeginStream(d, 100, 11)) << "the same call succeeds once the bytes are right";
    EXPECT_EQ(AvailableBytes(d), 5);
  }
}

TEST(XcdDecoder, AFailedRefillRepeatsOnlyItsChunkRead) {
  Bytes original = RandomBytes(100000, 5);
  std::vector<XcdToken> tokens = LiteralTokens(original);
  tokens.push_back({200, 5000});
  Bytes expected = ApplyTokens(tokens);
  Bytes stream = Encode(tokens);
  for (std::vector<int> failing : {std::vector<int>{2}, std::vector<int>{3, 4, 5}}) {
    SCOPED_TRACE("failing reads " + std::to_string(failing.front()) + "...");
    RecordingSource source = SourceWith(stream, 64);
    source.failCalls = failing;
    DecoderBuffers buffers(&source);
    StreamDecoder& d = buffers.decoder;
    Bytes got;
    ASSERT_TRUE(BeginStream(d, 64, static_cast<int32_t>(stream.size())));
    int failures = 0;
    while (got.size() < expected.size()) {
      if (AvailableBytes(d) == 0) {
        size_t readsBefore = source.reads.size();
        StreamDecoder before = d;
        if (!RefillStream(d)) {
          failures++;
          EXPECT_EQ(d.outPos, before.outPos) << "no pass after a failed read";
          EXPECT_EQ(d.handOutPos, before.handOutPos);
          EXPECT_EQ(AvailableBytes(d), 0);
          ASSERT_EQ(source.reads.size(), readsBefore + 1);
          continue;
        }
        if (failures > 0 && source.reads.size() >= 2) {
          // The successful read repeats the failed ones exactly.
          size_t last = source.reads.size() - 1;
          for (size_t i = last - static_cast<size_t>(failures); i < last; i++) {
            EXPECT_EQ(source.reads[i], source.reads[last]);
            EXPECT_EQ(source.destinations[i], source.destinations[last]);
          }
          failures = 0;
        }
        continue;
      }
      got.insert(got.end(), AvailableData(d), AvailableData(d) + AvailableBytes(d));
      HandOut(d, AvailableBytes(d));
    }
    got.resize(expected.size());
    EXPECT_TRUE(got == expected);
  }
}

TEST(XcdDecoder, BeginStreamAfterAnAbandonedRefillStartsAfresh) {
  Bytes original = RandomBytes(80000, 8);
  Bytes stream = Encode(LiteralTokens(original));
  const int32_t length = static_cast<int32_t>(stream.size());
  RecordingSource source = SourceWith(stream, 0);
  source.file.insert(source.file.end(), stream.begin(), stream.end());  // a second copy at length
  source.failCalls = {2};
  DecoderBuffers buffers(&source);
  StreamDecoder& d = buffers.decoder;
  ASSERT_TRUE(BeginStream(d, 0, length));
  HandOut(d, AvailableBytes(d));
  ASSERT_FALSE(RefillStream(d));
  // That stream is given up; the next one is begun.
  ASSERT_TRUE(BeginStream(d, length, length));
  Bytes got(AvailableData(d), AvailableData(d) + AvailableBytes(d));
  HandOut(d, AvailableBytes(d));
  ASSERT_TRUE(RefillStream(d));
  ASSERT_EQ(source.reads.size(), 4u);
  EXPECT_EQ(source.reads[3].first, length + 32768) << "the refill belongs to the new stream";
  got.insert(got.end(), AvailableData(d), AvailableData(d) + AvailableBytes(d));
  EXPECT_TRUE(std::equal(got.begin(), got.end(), original.begin()));
}

// The fast pass against the pass that takes one bit and one byte at a time, on
// arbitrary bytes and on token streams whose distances reach before the first
// output byte: same state, same input and output buffers after every pass.
void ExpectSamePasses(const Bytes& stream, uint32_t seed) {
  RecordingSource fastSource = SourceWith(stream, 2048);
  RecordingSource plainSource = fastSource;
  DecoderBuffers fast(&fastSource);
  DecoderBuffers plain(&plainSource);
  fast.out = RandomBytes(kOutBufSize, seed);  // the same stale bytes in both
  plain.out = fast.out;
  fast.decoder.outBuf = fast.out.data();
  plain.decoder.outBuf = plain.out.data();
  int32_t length = static_cast<int32_t>(stream.size());

  bool begun = BeginStream(fast.decoder, 2048, length);
  ASSERT_EQ(StartStreamInput(plain.decoder, 2048, length), begun);
  if (!begun) return;
  ReferenceDecodePass(plain.decoder);
  for (int pass = 0; pass < 24; pass++) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    const StreamDecoder& a = fast.decoder;
    const StreamDecoder& b = plain.decoder;
    ASSERT_EQ(a.inPos, b.inPos);
    ASSERT_EQ(a.outPos, b.outPos);
    ASSERT_EQ(a.bitBuf, b.bitBuf);
    ASSERT_EQ(a.inLimit, b.inLimit);
    ASSERT_EQ(a.readPos, b.readPos);
    ASSERT_EQ(a.packedLeft, b.packedLeft);
    ASSERT_TRUE(fast.in == plain.in);
    ASSERT_TRUE(fast.out == plain.out);
    HandOut(fast.decoder, AvailableBytes(a));
    bool refilled = RefillStream(fast.decoder);
    ASSERT_EQ(RefillStreamInput(plain.decoder), refilled);
    if (!refilled) return;
    ReferenceDecodePass(plain.decoder);
  }
}

TEST(XcdDecoder, FastPassEqualsTheBitByBitPassOnArbitraryBytes) {
  for (uint32_t seed = 1; seed <= 60; seed++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    Bytes stream = {0x1B, 0x58, 0x43, 0x44, 0x00, 0x00};
    size_t n = seed % 3 == 0 ? 100 + random() % 2000 : 20000 + random() % 150000;
    // Skewed bytes: runs of zero words (literals), of 0xFF (long codes, end codes).
    int style = static_cast<int>(seed % 4);
    for (size_t i = 0; i < n; i++) {
      uint32_t r = random();
      uint8_t b = static_cast<uint8_t>(r >> 8);
      if (style == 1 && (r & 3) == 0) b = 0;
      if (style == 2 && (r & 3) == 0) b = 0xFF;
      if (style == 3 && (r & 7) < 3) b = static_cast<uint8_t>(0xF0 | (r >> 28));
      stream.push_back(b);
    }
    ExpectSamePasses(stream, seed);
  }
}

TEST(XcdDecoder, FastPassEqualsTheBitByBitPassOnTokensReachingAnywhere) {
  for (uint32_t seed = 1; seed <= 12; seed++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    XcdTokenWriter writer;
    for (int i = 0; i < 30000; i++) {
      uint32_t r = random();
      if (r % 3 == 0) {
        writer.Literal(static_cast<uint8_t>(r >> 8));
      } else {
        int length = r % 5 == 0 ? 25 + static_cast<int>((r >> 8) % 255) : 2 + static_cast<int>((r >> 8) % 23);
        int distance = length == 2 ? static_cast<int>((r >> 16) % 256) : static_cast<int>((r >> 16) % 8192);
        writer.Match(length, distance);  // distance 0 and distances before the first byte included
      }
    }
    writer.End();
    ExpectSamePasses(writer.Bytes(), seed);
  }
}

TEST(XcdDecoder, FileByteSourceReadsExactCountsAtAbsolutePositions) {
  Bytes content = RandomBytes(50000, 11);
  std::string path = WriteTestFile("source.bin", content);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  uint8_t buffer[40000];
  EXPECT_TRUE(ReadFileAt(file, 12345, 32768, buffer));
  EXPECT_TRUE(std::equal(buffer, buffer + 32768, content.begin() + 12345));
  EXPECT_TRUE(ReadFileAt(file, 0, 0, buffer));
  EXPECT_TRUE(ReadFileAt(file, 49000, 1000, buffer));
  EXPECT_FALSE(ReadFileAt(file, 49000, 1001, buffer)) << "a short read fails";
  EXPECT_FALSE(ReadFileAt(file, -1024, 1024, buffer)) << "a position before the file fails";
  HostFaults().failSeek = 1;
  EXPECT_FALSE(ReadFileAt(file, 0, 10, buffer));
  HostFaults().failRead = 1;
  EXPECT_FALSE(ReadFileAt(file, 0, 10, buffer));
  HostResetFiles();
  CloseHandle(file);
}

}  // namespace
