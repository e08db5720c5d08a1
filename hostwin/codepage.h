// Host build: the ANSI code pages of the host's conversions: code page 1250 (the
// program's texts) by its tables, and code page 932 (Japanese, double-byte) for
// tests of double-byte systems.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "hostwin/win_types.h"

extern const uint16_t kCp1250ToUnicode[256];
extern const uint8_t kCp1250Upper[256];

// The system's ANSI code page (CP_ACP): 1250 unless a test sets another
// (HostSetAnsiCodePage).
UINT HostAnsiCodePage();
bool HostKnowsCodePage(UINT codePage);  // 1250 or 932

// Whether byte starts a two-byte character in codePage.
bool HostIsLeadByte(UINT codePage, uint8_t byte);

// Windows paths are read by characters of the ANSI code page: the second byte
// of a double-byte character belongs to it, also when it is 0x5C ("\\").
// HostCharSize: the bytes of the character at text[i], 2 or 1.
// HostLastSeparator: where the last "\\" or "/" of a path stands, or npos.
size_t HostCharSize(const std::string& text, size_t i);
size_t HostLastSeparator(const std::string& windowsPath);

// count bytes of codePage text to UTF-16, one unit per character; a byte that
// starts no character becomes '?'.
std::vector<uint16_t> HostToUtf16(UINT codePage, const char* bytes, size_t count);

// UTF-16 up to its NUL back to codePage bytes; a character the code page lacks
// becomes '?'.
std::string HostFromUtf16(UINT codePage, const uint16_t* wide);
