// What the install and uninstall runs share: the destination prefix, the walk
// over a group's file list, the rule that tells an unchanged installed file, and
// the progress bar.
#pragma once

#include <stdint.h>

#include "core/platform.h"
#include "core/text.h"
#include "package/package.h"

enum { kProgressRange = 128 };

// A run starts: pacing (engine/pacing.h) and what is known of the listed
// folders (engine/listedfolders.h) afresh.
void BeginRun();

// destFolder with its backslash (WithBackslash); every installed file's path is
// this prefix followed by its name in the list.
Text DestinationPrefix();

// The entries of group g's file list in order: fileCount of them, never reading
// past the end of the list.
struct ListWalk {
  const uint8_t* next;
  const uint8_t* end;
  uint32_t left;
};
ListWalk WalkGroupList(int g);
bool NextEntry(ListWalk& walk, FileEntry* entry);

Text EntryPath(const Text& prefix, const FileEntry& entry);

// Whether the first n bytes at a and b agree.
inline bool SameBytes(const char* a, const char* b, int n) {
  for (int i = 0; i < n; i++)
    if (a[i] != b[i]) return false;
  return true;
}

// A found file is as the installation left it when its size (low 32 bits) is
// the listed size and its last-write time in local time is the package build
// time, or exactly one hour off either way (a change of daylight saving time
// since the installation).
bool IsUnchangedFile(const WIN32_FILE_ATTRIBUTE_DATA& found, uint32_t listedSize);

// The attributes, size and times of the file at path; false when there is
// none. One GetFileAttributesExA, which reads the file's own entry;
// FindFirstFileA, where that call is missing (Windows 95), lists the folder.
bool FindFile(const Text& path, WIN32_FILE_ATTRIBUTE_DATA* found);

// Deletes the found file at path when it is unchanged (IsUnchangedFile), a
// read-only attribute cleared first; true when it is gone.
bool DeleteUnchangedFile(const Text& path, const WIN32_FILE_ATTRIBUTE_DATA& found, uint32_t listedSize);

// done * 128 / total rounded to the nearest, halves up, as MulDiv rounds; any
// 64-bit total (the unpacked bytes of a selection may pass 2^31 - 1).
int32_t ProgressPosition(uint64_t done, uint64_t total);

// Moves the progress bar to done of total and pumps messages, both paced
// (engine/pacing.h).
void ShowProgress(uint64_t done, uint64_t total);
