// pkgtool encode and decode: raw XCD streams between standard input and output.
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "package/decoder.h"
#include "tools/pkgtool/commands.h"
#include "tools/pkgtool/errors.h"

namespace {

void WriteOut(const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(1, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) Fail(std::string("cannot write standard output: ") + strerror(errno));
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Reads up to n bytes; fewer only at the end of the input.
size_t ReadIn(uint8_t* p, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = read(0, p + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) Fail(std::string("cannot read standard input: ") + strerror(errno));
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

}  // namespace

int RunEncode(xcd::Level level) {
  xcd::Encoder encoder(level, WriteOut);
  std::vector<uint8_t> buffer(1 << 20);
  for (;;) {
    size_t n = ReadIn(buffer.data(), buffer.size());
    if (n == 0) break;
    encoder.Write(buffer.data(), n);
  }
  encoder.Finish();
  return 0;
}

namespace {

// The whole raw stream in memory as the decoder's byte source. It follows which
// stream byte each byte of inBuf holds: a refill moves the unread input, from
// inPos to the end of a chunk, to the front of inBuf and reads behind it (once
// the stream is all read, its last 1024 bytes again), so the read's destination
// tells how many bytes were carried and from where.
struct RawSource {
  std::vector<uint8_t> stream;
  const uint8_t* inBuf = nullptr;
  std::vector<int64_t> origin = std::vector<int64_t>(kInBufSize, -1);  // stream position, -1: none

  static bool Read(void* context, int32_t position, int32_t count, uint8_t* destination) {
    auto* s = static_cast<RawSource*>(context);
    if (position < 0 || count < 0 || static_cast<size_t>(position) + static_cast<size_t>(count) > s->stream.size())
      return false;
    memcpy(destination, s->stream.data() + position, static_cast<size_t>(count));
    int64_t carry = destination - s->inBuf;
    std::move(s->origin.begin() + (kChunkSize - carry), s->origin.begin() + kChunkSize, s->origin.begin());
    for (int64_t i = 0; i < count; i++) s->origin[static_cast<size_t>(carry + i)] = position + i;
    std::fill(s->origin.begin() + carry + count, s->origin.end(), -1);
    return true;
  }
};

}  // namespace

int RunDecode() {
  RawSource source;
  std::vector<uint8_t> chunk(1 << 20);
  for (;;) {
    size_t n = ReadIn(chunk.data(), chunk.size());
    if (n == 0) break;
    source.stream.insert(source.stream.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(n));
  }
  if (source.stream.size() > 0x7FFFFFFF) Fail("the stream is larger than 2 GB");
  const int64_t size = static_cast<int64_t>(source.stream.size());

  std::vector<uint8_t> in(kInBufSize), out(kOutBufSize);
  StreamDecoder d{};
  d.inBuf = in.data();
  d.outBuf = out.data();
  d.read = &RawSource::Read;
  d.readContext = &source;
  source.inBuf = in.data();
  if (!BeginStream(d, 0, static_cast<int32_t>(size))) Fail("not an XCD stream (no signature)");
  for (;;) {
    WriteOut(AvailableData(d), static_cast<size_t>(AvailableBytes(d)));
    HandOut(d, AvailableBytes(d));
    // A pass stops at the output limit, at the input limit or at the end code,
    // whose byte 255 is a sound stream's last byte. (A raw stream has no length
    // or checksum: one cut right behind a byte 255 passes for whole.)
    int64_t last = d.inPos > 0 ? source.origin[static_cast<size_t>(d.inPos - 1)] : -1;
    if (last == size - 1) {
      if (source.stream.back() != 255) Fail("the stream ends without the end code");
      return 0;
    }
    if (last < 0) Fail("the stream has no end code");
    if (d.outPos < d.outLimit && d.inPos < d.inLimit)
      Fail("end code " + std::to_string(size - 1 - last) + " bytes before the end of the stream");
    if (!RefillStream(d)) Fail("cannot read the stream");
  }
}
