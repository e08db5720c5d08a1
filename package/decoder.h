// The XCD stream decoder.
//
// Stream format: the six bytes 1B 58 43 44 00 00, then tokens. Control bits come
// in 16-bit little-endian words, used from bit 0 up; a word is taken from the
// stream at the moment its first bit is needed, so words and token bytes
// interleave in one byte stream. A token is a flag bit and then
//   0: a literal byte;
//   1: a length code, for code 7 an escape byte (255 ends the stream, else
//      length = byte + 25), a distance code (absent for length 2), a distance
//      byte; the match copies length bytes from distance = high * 256 + low back,
//      one byte at a time in increasing order.
//
// Contract:
// - The caller owns both buffers (inBuf kInBufSize bytes, outBuf kOutBufSize
//   bytes) and the byte source, sets them in the decoder, and keeps them for as
//   many streams as it likes; the decoder allocates nothing.
// - The byte source reads count bytes at an absolute file position and returns
//   true only when all of them arrived. The decoder reads a stream in chunks of
//   at most 32768 bytes, each at an explicit position.
// - BeginStream reads the first chunk, checks the signature and runs a first
//   decoding pass. False: short read, packed length 0 or wrong signature; it may
//   be called again with the same arguments.
// - The unpacked bytes not yet handed out are outBuf[handOutPos, outPos). The
//   caller uses k of them and then advances handOutPos by k (HandOut).
// - When none are left and more are needed, RefillStream moves the unread input
//   to the front of inBuf, reads the next chunk (after the end of the stream: its
//   last 1024 bytes again), moves the recent output in front of the work area and
//   runs the next pass. False: the chunk read failed; calling RefillStream again
//   repeats only that read.
// - The token body is not validated. Damage yields wrong bytes, never a read or a
//   write outside the two buffers: a pass starts no token at or beyond inLimit
//   (a token takes at most six bytes), ends once outPos reaches the end of the
//   work area (a match adds at most 279 bytes), and every distance (at most 8191)
//   reaches into the 36864-byte history area in front of the work area.
#pragma once

#include <stdint.h>

enum {
  kInBufSize = 0x8400,    // 33792: a chunk and 1024 bytes that a token may run into
  kChunkSize = 0x8000,    // 32768
  kFullInLimit = 0x7FE0,  // 32736: inLimit when the input holds a whole chunk
  kRereadSize = 1024,     // what a refill reads again once the stream is all read
  kOutBufSize = 0x12400,  // 74752
  kWorkStart = 0x9000,    // 36864: history area in front, work area from here
  kWorkEnd = 0x11C00,     // 72704: end of the work area; 2048 bytes of room behind it
};

// Reads count bytes at an absolute file position; true only when all arrived.
typedef bool (*StreamReadProc)(void* context, int32_t position, int32_t count, uint8_t* destination);

struct StreamDecoder {
  // Set by the caller.
  uint8_t* inBuf;   // kInBufSize bytes
  uint8_t* outBuf;  // kOutBufSize bytes
  StreamReadProc read;
  void* readContext;

  int32_t inPos;       // next input byte to take
  int32_t inLimit;     // no token starts at or beyond it
  uint16_t bitBuf;     // unused control bits above a sentinel bit; 0 when a word is due
  int32_t outPos;      // next byte to produce
  int32_t handOutPos;  // first produced byte not yet handed out
  int32_t outLimit;    // kWorkEnd
  int32_t readPos;     // file position of the next packed byte not yet in inBuf
  int32_t packedLeft;  // packed bytes not yet read into inBuf

  // A refill whose chunk read failed: the read to repeat.
  bool refillPending;
  int32_t refillCarry;  // where the chunk goes in inBuf
  int32_t refillCount;  // its length
};

bool BeginStream(StreamDecoder& d, int32_t position, int32_t packedLength);
bool RefillStream(StreamDecoder& d);

inline int32_t AvailableBytes(const StreamDecoder& d) { return d.outPos - d.handOutPos; }
inline const uint8_t* AvailableData(const StreamDecoder& d) { return d.outBuf + d.handOutPos; }
inline void HandOut(StreamDecoder& d, int32_t count) { d.handOutPos += count; }

// The parts of BeginStream and RefillStream, for tests that pair them with
// another pass: BeginStream is StartStreamInput and then DecodePass, RefillStream
// is RefillStreamInput and then DecodePass.
bool StartStreamInput(StreamDecoder& d, int32_t position, int32_t packedLength);
bool RefillStreamInput(StreamDecoder& d);
void DecodePass(StreamDecoder& d);

// A byte source over a file handle (a HANDLE passed as context): SetFilePointer
// with FILE_BEGIN, then ReadFile.
bool ReadFileAt(void* file, int32_t position, int32_t count, uint8_t* destination);
