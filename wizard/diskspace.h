// The figures of the selection page: each group's size in whole megabytes, the
// space the change of selection needs, the free space on the destination drive,
// and the Start rule. partslist.cpp shows them.
#pragma once

#include <stdint.h>

#include "core/appstate.h"
#include "core/text.h"

extern int32_t requiredMB;  // last computed by ComputeRequiredMB
extern int32_t freeMB;      // last computed by ReadFreeMB; kept between visits of page 2

// Whole megabytes of a group of sizeKB, rounded up: 1 KB and 1024 KB are 1 MB,
// 1025 KB are 2 MB.
int32_t GroupMB(uint32_t sizeKB);

// The image of a group in the parts list: 1 when selected, plus 2 when installed.
int32_t PartImage(const GroupEntry& group);

// The MB of every selected group minus the MB of every installed one, from
// currentGroups and the package header; stored in requiredMB.
int32_t ComputeRequiredMB();

// The Start rule: at least one group of currentGroups is to be installed or removed.
bool SelectionChanged();

// "<n> MB"; the required space shows values of 0 or less as "0 MB".
Text MBText(int32_t mb);
Text RequiredSpaceText(int32_t mb);

// Free megabytes from a count of free bytes: bits 16 to 47 of the count shifted
// right by 4, i.e. the count divided by 1048576, rounded down; beyond 2^51 bytes
// the largest 32-bit figure.
int32_t FreeMBFromBytes(uint64_t bytes);

// Trims destFolder and makes it a full path (GetFullPathNameA) when that fits
// 1023 characters; true when it took the full path, which the destination field
// must then show.
bool ExpandDestination();

// The total free bytes on the drive of destFolder (its first three characters);
// false, with 0 bytes, when they cannot be read.
bool ReadFreeBytes(uint64_t* bytes);

// The free megabytes on the drive of destFolder, stored in freeMB: the drive's
// total free bytes, 0 when they cannot be read.
int32_t ReadFreeMB();
