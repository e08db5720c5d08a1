// The setup package: header, group records and file lists, stored as the raw data
// of the ".setupd" section of the program's own file, and the reader that finds
// and checks them.
//
// Package layout (all integers little-endian):
//   PackageHeader (160 bytes)
//   nine file lists, group 0 first, each groups[g].listLength bytes
//   nine packed streams, group 0 first, each groups[g].streamLength bytes
// A file list holds groups[g].fileCount entries back to back:
//   size (u32), checksum (u32), name length (u8), name (no terminating zero),
//   the name a path relative to the destination folder with backslashes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/appstate.h"
#include "core/buffers.h"
#include "core/platform.h"
#include "core/text.h"
#include "package/names.h"

enum {
  kPackageHeaderSize = 160,
  kExeHeadSize = 8192,   // only this much of the program file is examined
  kFileEntryHeadSize = 9,
};

struct GroupRecord {
  uint32_t fileCount;
  uint32_t sizeKB;        // installed size: each file rounded up to 16 KB
  uint32_t listLength;    // bytes of the file list
  uint32_t streamLength;  // bytes of the packed stream
};

// Read from the file as it lies there: both builds are little-endian x86, and the
// layout below has no padding.
struct PackageHeader {
  uint8_t magic[4];   // "SET" and a tab
  uint32_t checksum;  // package checksum over bytes 8 to 159 and then the nine lists
  FILETIME buildTime; // local time; every installed file gets it
  GroupRecord groups[kGroupCount];
};
static_assert(sizeof(GroupRecord) == 16, "group record layout");
static_assert(offsetof(PackageHeader, checksum) == 4, "header layout");
static_assert(offsetof(PackageHeader, buildTime) == 8, "header layout");
static_assert(offsetof(PackageHeader, groups) == 16, "header layout");
static_assert(sizeof(PackageHeader) == kPackageHeaderSize, "header layout");

// Where things lie in the program file; positions are file offsets.
struct PackageLocation {
  int32_t packageOffset;          // PointerToRawData of ".setupd"
  int32_t packageRawSize;         // SizeOfRawData of ".setupd"
  int32_t packageVirtualAddress;  // VirtualAddress of ".setupd"
  int32_t streamsOffset;          // behind the ninth list: group 0's packed stream
  int32_t rawSizeFieldPos;        // SizeOfRawData field of the section header
  int32_t virtualSizeFieldPos;    // VirtualSize field of the section header
  int32_t imageSizeFieldPos;      // SizeOfImage of the optional header
  int32_t subsystemFieldPos;      // Subsystem (16 bits) of the optional header
};

extern PackageHeader packageHeader;
extern PackageLocation packageLocation;

// One entry of a file list, decoded.
struct FileEntry {
  uint32_t size;
  uint32_t checksum;
  uint8_t nameLength;
  const char* name;  // nameLength bytes inside the list, not zero-terminated
};

// Decodes the entry at p and returns where the next one begins. The reader has
// checked that fileCount entries fill each list exactly.
inline const uint8_t* TakeFileEntry(const uint8_t* p, FileEntry* entry) {
  entry->size = ReadLE32(p);
  entry->checksum = ReadLE32(p + 4);
  entry->nameLength = p[8];
  entry->name = reinterpret_cast<const char*>(p + kFileEntryHeadSize);
  return p + kFileEntryHeadSize + entry->nameLength;
}

// The package checksum: add the byte, then rotate left by one bit.
inline uint32_t ChecksumStep(uint32_t sum, uint8_t b) {
  sum += b;
  return (sum << 1) | (sum >> 31);
}
uint32_t ChecksumBytes(uint32_t sum, const uint8_t* bytes, int32_t count);

// True when list holds exactly fileCount entries that end exactly at its end and
// every name is safe (IsSafeRelativeName). Otherwise *stop, when asked for, is
// where the walk stopped: the entry cut short or with the unsafe name, or the
// first byte behind the last entry.
bool IsSoundFileList(const uint8_t* list, uint32_t length, uint32_t fileCount, uint32_t* stop = nullptr);

// One attempt to read the package from ownPath; fills packageHeader,
// packageLocation and the file lists of currentGroups. Shows nothing.
bool ReadPackage();

// The test that refused the last attempt of ReadPackage (kReadOk after a
// success). The setup program shows one box for all of them; the vendor tool
// names the test.
enum PackageReadFailure {
  kReadOk,
  kReadOpen,           // the file cannot be opened
  kReadHead,           // fewer than 8192 bytes
  kReadDosSignature,   // no "MZ"
  kReadPeOffset,       // e_lfanew not from 96 to 4095
  kReadPeSignature,    // no "PE" and two zero bytes
  kReadSectionCounts,  // NumberOfSections or SizeOfOptionalHeader out of range
  kReadSectionTable,   // the section table reaches beyond the first 8192 bytes
  kReadNoSection,      // no ".setupd" section
  kReadRawSize,        // SizeOfRawData below 10
  kReadHeader,         // the 160-byte header cannot be read
  kReadMagic,          // the header does not begin with "SET" and a tab
  kReadList,           // a file list cannot be read
  kReadListEntries,    // a list does not hold exactly fileCount safe entries
  kReadPosition,       // the file position behind the lists is unknown
  kReadChecksum,       // the package checksum differs from the stored one
};
extern int32_t packageReadFailure;
// ReadPackage until it succeeds or the user gives up in the read-error box.
bool LoadPackage();
// The read-error box naming fileName; true when the user did not choose Retry.
// failedReads and systemError are those of core/boxes.h (AskRetryRead): what an
// unattended run answers, and what its log says.
bool ShowReadError(const Text& fileName, int32_t failedReads = 1, DWORD systemError = 0);
