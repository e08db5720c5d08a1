// Host build only: a read-only view of the memory manager's state for tests, and
// a fresh start between tests (the manager's state is global and MemInit works once).
#pragma once

#include <stdint.h>

#include "core/platform.h"

HANDLE MemHeapHandle();                       // the private heap, null before MemInit
int MemBlockClass(const void* p);             // size class index of a small block, -1 for a heap block
int32_t MemClassBlockSize(int index);         // 8 ... 4096
void* MemSparePage(int index);                // the class's all-free committed page, or null
int32_t MemFreeBlockCount(int index);         // length of the class's free list
void* MemEmptyRegion();                       // the region kept without committed data pages, or null
int32_t MemRegionCommittedPages(const void* region);  // from the region header
bool MemSlotMarked(uint32_t slot);            // the region table's entry
uint32_t MemNextSlot();                       // where the search for a free slot continues
int32_t MemIdlePageCount();                   // length of the idle list

// As while the out-of-memory box is up: later failures return null without a box.
void MemMarkOutOfMemoryShown();

// Destroys the heap, releases every reservation and sets the globals to their
// initial values, as if the process had just started.
void MemResetForTests();
