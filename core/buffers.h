// Byte buffers: a (start, size, end) view of memory with a range test, and a
// resource of the program's own module loaded into such a view.
#pragma once

#include <stdint.h>

#include "core/platform.h"

// Little-endian fields of files and resources.
inline uint32_t ReadLE32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct ByteBuffer {
  uint8_t* start;
  int32_t size;
  uint8_t* end;  // start + size

  void Clear() {
    start = nullptr;
    size = 0;
    end = nullptr;
  }
  // True when n bytes at p lie inside the view (all comparisons unsigned).
  bool InRange(const void* p, int32_t n) const;
};

struct ResourceBuffer : ByteBuffer {
  // The view covers the resource data, which belongs to the system and is read-only.
  bool LoadResourceData(int id, LPCSTR type);
  // As LoadResourceData, then moves the view onto a private copy from the memory manager.
  bool LoadResourceCopy(int id, LPCSTR type);
  // Clears the view; a private copy goes back to the memory manager.
  void Release();

  bool isCopy;
};
