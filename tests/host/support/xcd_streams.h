// Host tests and fuzz targets: hand-made XCD streams and what to hold the decoder
// against.
//
// XcdTokenWriter writes the tokens it is given, bit by bit as the format lays
// them out (it finds no matches itself). ReferenceDecodePass is the decoding pass
// one bit and one byte at a time, exactly as the rules are written, to compare
// the decoder's fast pass with. RecordingSource is a byte source over a byte
// vector that records every read and can fail chosen ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "package/decoder.h"

class XcdTokenWriter {
 public:
  XcdTokenWriter();  // starts with the signature 1B 58 43 44 00 00
  void Literal(uint8_t byte);
  void Literals(const std::vector<uint8_t>& bytes);
  void Match(int length, int distance);  // length 2 to 279; distance 1 to 8191 (below 256 for length 2)
  void End();
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  void Bit(int bit);
  void Byte(uint8_t byte) { bytes_.push_back(byte); }
  std::vector<uint8_t> bytes_;
  size_t wordPos_ = 0;
  int bitsUsed_ = 16;  // 16: no word open
};

// What a list of tokens unpacks to, by the copy rule (for checking decodes).
struct XcdToken {
  int length;    // 0: a literal
  int distance;  // or the literal byte
};
std::vector<uint8_t> ApplyTokens(const std::vector<XcdToken>& tokens);
void WriteTokens(XcdTokenWriter& writer, const std::vector<XcdToken>& tokens);

void ReferenceDecodePass(StreamDecoder& d);

struct RecordingSource {
  std::vector<uint8_t> file;
  std::vector<std::pair<int32_t, int32_t>> reads;  // (position, count) of every call
  std::vector<int32_t> destinations;               // offset into inBuf of every call
  const uint8_t* inBuf = nullptr;                   // to compute the offsets
  std::vector<int> failCalls;                       // these calls (1-based) fail

  static bool Read(void* context, int32_t position, int32_t count, uint8_t* destination);
};

// Both buffers of a decoder, and the decoder pointed at them and a source.
struct DecoderBuffers {
  std::vector<uint8_t> in = std::vector<uint8_t>(kInBufSize);
  std::vector<uint8_t> out = std::vector<uint8_t>(kOutBufSize);
  StreamDecoder decoder{};
  explicit DecoderBuffers(RecordingSource* source);
};

// Unpacks wanted bytes of the stream at position the way the install run does:
// begin, hand out what is available, refill when nothing is. Stops early (and
// returns what it got) when a call fails or after maxRefills refills.
std::vector<uint8_t> UnpackStream(StreamDecoder& d, int32_t position, int32_t packedLength, size_t wanted,
                                  int maxRefills = 100000);
