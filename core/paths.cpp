#include "core/paths.h"

int LastSeparatorBefore(const char* path, int end) {
  int last = -1;
  for (int i = NextSeparator(path, end, 0); i >= 0; i = NextSeparator(path, end, i + 1)) last = i;
  return last;
}

bool EndsInSeparator(const Text& path) {
  return path.Length() > 0 && LastSeparator(path) == path.Length() - 1;
}
