// Little-endian fields in byte vectors (the setup file's headers and lists).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "core/buffers.h"

inline uint32_t Get32(const std::vector<uint8_t>& b, size_t p) { return ReadLE32(b.data() + p); }
inline uint16_t Get16(const std::vector<uint8_t>& b, size_t p) { return ReadLE16(b.data() + p); }

inline void Put32(std::vector<uint8_t>& b, size_t p, uint32_t v) {
  for (int i = 0; i < 4; i++) b[p + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put16(std::vector<uint8_t>& b, size_t p, uint16_t v) {
  b[p] = static_cast<uint8_t>(v);
  b[p + 1] = static_cast<uint8_t>(v >> 8);
}
