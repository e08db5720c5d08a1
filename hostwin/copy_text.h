// Host build: how the system's text getters fill a caller's buffer.
#pragma once

#include <cstring>
#include <string>

// At most room - 1 bytes of text and a zero; nothing when room <= 0. The bytes copied.
inline int HostCopyText(const std::string& text, char* to, int room) {
  if (room <= 0) return 0;
  int n = static_cast<int>(text.size());
  if (n > room - 1) n = room - 1;
  std::memcpy(to, text.data(), n);
  to[n] = 0;
  return n;
}
