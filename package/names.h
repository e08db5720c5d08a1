// The names a package may hold: each one a path below the destination folder
// that Windows creates as written, under any ANSI code page. Shared by the
// reader and the vendor tool, so that the tool never packs what the reader refuses.
#pragma once

#include <stdint.h>

enum NameFault {
  kNameSound,
  kNameEmptyPart,     // an empty name, or a leading, doubled or trailing separator
  kNameDotPart,       // a part "." or ".."
  kNameColon,         // a drive or a stream
  kNameControl,       // a byte below 32, NUL included
  kNameReservedChar,  // < > " | ? *
  kNameTrailing,      // a part that ends in a dot or a space
  kNameDevice,        // CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension
};

// Why name (length bytes, code page 1250) cannot be joined to the destination
// folder, checked part by part (either slash separates parts), or kNameSound.
NameFault CheckPackageName(const char* name, int32_t length);

inline bool IsSafeRelativeName(const char* name, int32_t length) {
  return CheckPackageName(name, length) == kNameSound;
}
