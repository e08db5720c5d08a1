#include "tests/host/support/xcd_streams.h"

#include <cstdlib>
#include <cstring>

XcdTokenWriter::XcdTokenWriter() : bytes_{0x1B, 0x58, 0x43, 0x44, 0x00, 0x00} {}

// A word is reserved where the stream stands when its first bit is written.
void XcdTokenWriter::Bit(int bit) {
  if (bitsUsed_ == 16) {
    wordPos_ = bytes_.size();
    bytes_.push_back(0);
    bytes_.push_back(0);
    bitsUsed_ = 0;
  }
  if (bit) bytes_[wordPos_ + bitsUsed_ / 8] |= static_cast<uint8_t>(1 << (bitsUsed_ % 8));
  bitsUsed_++;
}

void XcdTokenWriter::Literal(uint8_t byte) {
  Bit(0);
  Byte(byte);
}

void XcdTokenWriter::Literals(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) Literal(b);
}

void XcdTokenWriter::Match(int length, int distance) {
  if (length < 2 || length > 279 || distance < 0 || distance > 8191 || (length == 2 && distance > 255)) std::abort();
  Bit(1);
  int code = length <= 6 ? length : length <= 24 ? length + 1 : 7;
  int ones = (code - 2) >> 1;
  Bit((code - 2) & 1);
  for (int i = 0; i < ones; i++) Bit(1);
  if (ones < 11) Bit(0);
  if (code == 7) Byte(static_cast<uint8_t>(length - 25));
  if (length != 2) {
    int high = distance >> 8;
    if (high == 0) {
      Bit(1);
    } else if (high <= 2) {
      for (int b : {0, 0, 0, high - 1}) Bit(b);
    } else if (high <= 6) {
      for (int b : {0, 0, 1, (high - 3) >> 1, (high - 3) & 1}) Bit(b);
    } else if (high <= 13) {
      for (int b : {0, 1, 0, ((high - 7) >> 2) & 1, ((high - 7) >> 1) & 1, (high - 7) & 1}) Bit(b);
    } else if (high <= 15) {
      for (int b : {0, 1, 0, 1, 1, 1, high - 14}) Bit(b);
    } else {
      int v = high - 16;
      for (int b : {0, 1, 1, (v >> 3) & 1, (v >> 2) & 1, (v >> 1) & 1, v & 1}) Bit(b);
    }
  }
  Byte(static_cast<uint8_t>(distance & 255));
}

void XcdTokenWriter::End() {
  for (int b : {1, 1, 1, 1, 0}) Bit(b);
  Byte(255);
}

std::vector<uint8_t> ApplyTokens(const std::vector<XcdToken>& tokens) {
  std::vector<uint8_t> out;
  for (const XcdToken& t : tokens) {
    if (t.length == 0) {
      out.push_back(static_cast<uint8_t>(t.distance));
      continue;
    }
    for (int i = 0; i < t.length; i++) out.push_back(out[out.size() - t.distance]);
  }
  return out;
}

void WriteTokens(XcdTokenWriter& writer, const std::vector<XcdToken>& tokens) {
  for (const XcdToken& t : tokens) {
    if (t.length == 0) writer.Literal(static_cast<uint8_t>(t.distance));
    else writer.Match(t.length, t.distance);
  }
}

namespace {

uint32_t TakeBit(StreamDecoder& d) {
  uint32_t b = d.bitBuf & 1;
  d.bitBuf >>= 1;
  if (d.bitBuf != 0) return b;
  uint32_t w = d.inBuf[d.inPos] + 256 * d.inBuf[d.inPos + 1];
  d.inPos += 2;
  d.bitBuf = static_cast<uint16_t>((w >> 1) | 0x8000);
  return w & 1;
}

}  // namespace

void ReferenceDecodePass(StreamDecoder& d) {
  while (d.outPos < d.outLimit) {
    if (d.inPos >= d.inLimit) return;
    if (TakeBit(d) == 0) {
      d.outBuf[d.outPos++] = d.inBuf[d.inPos++];
      continue;
    }
    int code = 2 + static_cast<int>(TakeBit(d));
    while (TakeBit(d)) {
      bool last = code >= 22;
      code += 2;
      if (last) break;
    }
    int length;
    if (code == 7) {
      int c = d.inBuf[d.inPos++];
      if (c == 255) return;
      length = c + 25;
    } else {
      length = code < 7 ? code : code - 1;
    }
    int high = 0;
    if (length != 2 && TakeBit(d) == 0) {
      int v = static_cast<int>(TakeBit(d)) << 2;
      v |= static_cast<int>(TakeBit(d)) << 1;
      v |= static_cast<int>(TakeBit(d));
      if (v <= 1) {
        high = v + 1;
      } else {
        v = 2 * v + static_cast<int>(TakeBit(d)) - 1;
        if (v <= 6) {
          high = v;
        } else {
          v = 2 * v + static_cast<int>(TakeBit(d)) - 7;
          high = v <= 13 ? v : 2 * v + static_cast<int>(TakeBit(d)) - 14;
        }
      }
    }
    int distance = high * 256 + d.inBuf[d.inPos++];
    for (int i = 0; i < length; i++) {
      d.outBuf[d.outPos] = d.outBuf[d.outPos - distance];
      d.outPos++;
    }
  }
}

bool RecordingSource::Read(void* context, int32_t position, int32_t count, uint8_t* destination) {
  auto* s = static_cast<RecordingSource*>(context);
  s->reads.push_back({position, count});
  s->destinations.push_back(s->inBuf ? static_cast<int32_t>(destination - s->inBuf) : -1);
  for (int call : s->failCalls)
    if (call == static_cast<int>(s->reads.size())) return false;
  if (position < 0 || count < 0 || static_cast<size_t>(position) + static_cast<size_t>(count) > s->file.size())
    return false;
  if (count > 0) std::memcpy(destination, s->file.data() + position, static_cast<size_t>(count));
  return true;
}

DecoderBuffers::DecoderBuffers(RecordingSource* source) {
  decoder.inBuf = in.data();
  decoder.outBuf = out.data();
  decoder.read = &RecordingSource::Read;
  decoder.readContext = source;
  if (source) source->inBuf = in.data();
}

std::vector<uint8_t> UnpackStream(StreamDecoder& d, int32_t position, int32_t packedLength, size_t wanted,
                                  int maxRefills) {
  std::vector<uint8_t> got;
  if (!BeginStream(d, position, packedLength)) return got;
  int refills = 0;
  while (got.size() < wanted) {
    if (AvailableBytes(d) == 0) {
      if (refills++ == maxRefills || !RefillStream(d)) break;
      continue;
    }
    size_t k = wanted - got.size();
    if (k > static_cast<size_t>(AvailableBytes(d))) k = static_cast<size_t>(AvailableBytes(d));
    got.insert(got.end(), AvailableData(d), AvailableData(d) + k);
    HandOut(d, static_cast<int32_t>(k));
  }
  return got;
}
