// XCD stream encoder.
//
// Fast and normal levels parse with hash chains (normal with lazy matching and
// deeper chains); the best level finds every useful match with a binary-tree
// match finder and chooses the parse of least exact bit cost, block by block.
// The packed stream depends only on the bytes and the level, never on how the
// bytes were cut into Write calls, so builds are reproducible.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace xcd {

enum class Level { Fast, Normal, Best };

// What the tokens of a stream were.
struct EncoderStats {
  uint64_t literals = 0;
  uint64_t lengthCodes[26] = {};   // matches by length code 2..25 (7: escaped lengths)
  uint64_t distanceCodes[32] = {}; // matches longer than 2 by the high part of the distance
};

bool ParseLevel(const std::string& name, Level* level);
const char* LevelName(Level level);

class Encoder {
 public:
  // Receives the packed bytes in order, as they become final.
  using Sink = std::function<void(const uint8_t* data, size_t size)>;

  Encoder(Level level, Sink sink);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Feeds unpacked bytes.
  void Write(const uint8_t* data, size_t size);
  // Writes the end code and hands on the rest; the encoder is done afterwards.
  void Finish();

  uint64_t unpackedSize() const;
  uint64_t packedSize() const;
  const EncoderStats& stats() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The whole stream for data in memory.
std::vector<uint8_t> Encode(const uint8_t* data, size_t size, Level level);

}  // namespace xcd
