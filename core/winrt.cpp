// Windows build only: the little that a program without a C runtime still needs.
// The compiler may emit calls to these four even where the source has none.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  const uint8_t* s = static_cast<const uint8_t*>(source);
  while (count--) *d++ = *s++;
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  const uint8_t* s = static_cast<const uint8_t*>(source);
  if (d <= s) {
    while (count--) *d++ = *s++;
  } else {
    d += count;
    s += count;
    while (count--) *--d = *--s;
  }
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  while (count--) *d++ = static_cast<uint8_t>(value);
  return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  for (; count; count--, x++, y++)
    if (*x != *y) return *x < *y ? -1 : 1;
  return 0;
}

// Global objects register their destructors here. Nothing is ever destroyed one by
// one: the program ends through ExitProcess.
int atexit(void (*)(void)) { return 0; }

// The linker gathers the constructors of global objects between these markers
// (the list starts with -1 and ends with 0).
typedef void (*Constructor)();
extern Constructor __CTOR_LIST__[];

// Called first thing at start-up (global constructors allocate nothing). Runs them from the
// end of the list, as the usual start-up code does.
void RunGlobalConstructors() {
  int count = 0;
  while (__CTOR_LIST__[count + 1]) count++;
  for (int i = count; i >= 1; i--) __CTOR_LIST__[i]();
}

}  // extern "C"
