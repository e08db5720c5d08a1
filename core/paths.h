// Separators in Windows paths. "\" and "/" both separate the folders of a path,
// as Windows reads it. A path is read by characters of the system code page: in
// a double-byte code page the second byte of a character may be 0x5C (in code
// page 932 ソ is 0x83 0x5C, 表 is 0x95 0x5C), and it is part of that letter.
// Every search of a path or a package name for a separator goes through here.
#pragma once

#include "core/text.h"

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Where the character that starts at path[at] ends: behind its second byte for
// a double-byte character of the system code page, else behind its only one.
int CharEnd(const char* path, int at, int length);

// The first separator at or after from (the start of a character) and before
// length, or -1.
int NextSeparator(const char* path, int length, int from);

// The last separator before end, or -1.
int LastSeparatorBefore(const char* path, int end);
inline int LastSeparator(const Text& path) { return LastSeparatorBefore(path.Data(), path.Length()); }

// True when path's last character is a separator.
bool EndsInSeparator(const Text& path);
