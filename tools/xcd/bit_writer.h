// Writer of an XCD byte stream with its interleaved 16-bit control words.
//
// A control word is reserved (two zero bytes) at the current end of the stream
// when its first bit is written; bytes written after that follow it, and the
// word's later bits are filled in as they come. Bytes in front of a word that
// still has free bits are final and can be handed on.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "tools/xcd/format.h"

namespace xcd {

class BitWriter {
 public:
  void PutBit(uint32_t bit) {
    if (used_ == 16) {
      wordPos_ = out_.size();
      out_.push_back(0);
      out_.push_back(0);
      word_ = 0;
      used_ = 0;
    }
    word_ |= (bit & 1u) << used_;
    used_++;
    out_[wordPos_] = static_cast<uint8_t>(word_);
    out_[wordPos_ + 1] = static_cast<uint8_t>(word_ >> 8);
  }
  void Put(BitCode code) {
    for (int i = 0; i < code.count; i++) PutBit(code.bits >> i);
  }
  void PutByte(uint8_t b) { out_.push_back(b); }

  // Bytes that no later write can change.
  size_t FinalSize() const { return used_ == 16 ? out_.size() : wordPos_; }
  const uint8_t* data() const { return out_.data(); }
  size_t size() const { return out_.size(); }
  // Drops the first n final bytes (after they have been handed on).
  void Consume(size_t n) {
    out_.erase(out_.begin(), out_.begin() + static_cast<ptrdiff_t>(n));
    if (used_ != 16) wordPos_ -= n;
  }

 private:
  std::vector<uint8_t> out_;
  size_t wordPos_ = 0;
  uint32_t word_ = 0;
  int used_ = 16;  // 16: no word with free bits
};

}  // namespace xcd
