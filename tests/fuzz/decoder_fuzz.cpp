// Fuzz target: the XCD stream decoder on arbitrary streams, driven the way the
// install run drives it: BeginStream, hand out pieces, RefillStream when nothing
// is left, and on a failed read the same call again (the user's Retry).
//
// Input: piece size - 1 (2 bytes, little-endian), length change (1 byte: bits 0-2
// bytes, bit 3 set adds them to the packed length, else subtracts them), failing
// read (1 byte: the read with this number, counted from 1, fails once; 0: none),
// then the stream. The stream lies at position 1100 of a file, behind filler
// bytes, so that reading the last 1024 bytes again stays inside the file.
//
// Both buffers lie between guard zones that AddressSanitizer poisons: any touch
// outside them is a crash. A second decoder runs the one-bit-at-a-time pass on
// its own buffers; after every pass the two must hold the same state and the
// same bytes in both buffers.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "package/decoder.h"
#include "tests/host/support/xcd_streams.h"

namespace {

const int32_t kStreamPos = 1100;
const size_t kGuard = 4096;
const int kMaxRefills = 4;

void Check(bool condition) {
  if (!condition) std::abort();
}

uint8_t* GuardedBuffer(size_t size) {
  uint8_t* block = static_cast<uint8_t*>(std::malloc(size + 2 * kGuard));
  Check(block != nullptr);
  ASAN_POISON_MEMORY_REGION(block, kGuard);
  ASAN_POISON_MEMORY_REGION(block + kGuard + size, kGuard);
  return block + kGuard;
}

struct FuzzSource {
  const uint8_t* stream;
  size_t streamSize;
  int calls;
  int failCall;

  static bool Read(void* context, int32_t position, int32_t count, uint8_t* destination) {
    FuzzSource* s = static_cast<FuzzSource*>(context);
    if (++s->calls == s->failCall) return false;
    if (position < 0 || count < 0 || count > kChunkSize) return false;
    for (int32_t i = 0; i < count; i++) {
      int64_t at = static_cast<int64_t>(position) + i;
      if (at >= kStreamPos + static_cast<int64_t>(s->streamSize)) return false;
      destination[i] = at < kStreamPos ? static_cast<uint8_t>(at * 7) : s->stream[at - kStreamPos];
    }
    return true;
  }
};

struct Side {
  StreamDecoder d;
  FuzzSource source;
};

Side fast;
Side plain;

void CheckContract(const StreamDecoder& d) {
  Check(d.inLimit >= 0 && d.inLimit <= kChunkSize);
  Check(d.inPos >= 0 && d.inPos <= (d.inLimit > 6 ? d.inLimit : 6) + 5);
  Check(d.outPos >= kWorkStart && d.outPos <= kWorkEnd + 278);
  Check(d.handOutPos >= kWorkStart && d.handOutPos <= d.outPos);
}

void CheckSame() {
  const StreamDecoder& a = fast.d;
  const StreamDecoder& b = plain.d;
  CheckContract(a);
  Check(a.inPos == b.inPos && a.inLimit == b.inLimit && a.bitBuf == b.bitBuf && a.outPos == b.outPos &&
        a.handOutPos == b.handOutPos && a.readPos == b.readPos && a.packedLeft == b.packedLeft &&
        a.refillPending == b.refillPending);
  Check(std::memcmp(a.inBuf, b.inBuf, kInBufSize) == 0);
  Check(std::memcmp(a.outBuf, b.outBuf, kOutBufSize) == 0);
}

// One call on both sides, retried once after a failure as the user's Retry would.
template <typename FastCall, typename PlainCall>
bool Both(FastCall fastCall, PlainCall plainCall) {
  for (int attempt = 0; attempt < 2; attempt++) {
    bool ok = fastCall();
    Check(plainCall() == ok);
    if (ok) {
      ReferenceDecodePass(plain.d);
      CheckSame();
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (Side* side : {&fast, &plain}) {
    side->d.inBuf = GuardedBuffer(kInBufSize);
    side->d.outBuf = GuardedBuffer(kOutBufSize);
    side->d.read = &FuzzSource::Read;
    side->d.readContext = &side->source;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  int32_t piece = 1 + (data[0] | (data[1] << 8));
  int32_t change = data[2] & 7;
  int32_t length = static_cast<int32_t>(size - 4) + (data[2] & 8 ? change : -change);
  for (Side* side : {&fast, &plain}) {
    side->source = FuzzSource{data + 4, size - 4, 0, data[3]};
    std::memset(side->d.inBuf, 0, kInBufSize);
    std::memset(side->d.outBuf, 0, kOutBufSize);
  }

  if (!Both([&] { return BeginStream(fast.d, kStreamPos, length); },
            [&] { return StartStreamInput(plain.d, kStreamPos, length); }))
    return 0;
  for (int refills = 0; refills < kMaxRefills;) {
    int32_t available = AvailableBytes(fast.d);
    if (available == 0) {
      refills++;
      if (!Both([&] { return RefillStream(fast.d); }, [&] { return RefillStreamInput(plain.d); })) break;
      continue;
    }
    int32_t k = available < piece ? available : piece;
    HandOut(fast.d, k);
    HandOut(plain.d, k);
  }
  return 0;
}
