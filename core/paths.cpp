#include "core/paths.h"

int CharEnd(const char* path, int at, int length) {
  unsigned char b = static_cast<unsigned char>(path[at]);
  // Below 0x80 no code page of Windows starts a double-byte character, so a plain
  // path costs no call; the system answers for the rest.
  if (b >= 0x80 && at + 1 < length && path[at + 1] != 0 && IsDBCSLeadByte(b)) return at + 2;
  return at + 1;
}

int NextSeparator(const char* path, int length, int from) {
  for (int i = from; i < length; i = CharEnd(path, i, length))
    if (IsPathSeparator(path[i])) return i;
  return -1;
}

int LastSeparatorBefore(const char* path, int end) {
  int last = -1;
  for (int i = NextSeparator(path, end, 0); i >= 0; i = NextSeparator(path, end, i + 1)) last = i;
  return last;
}

bool EndsInSeparator(const Text& path) {
  return path.Length() > 0 && LastSeparator(path) == path.Length() - 1;
}
