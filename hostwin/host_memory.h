// Host build only: fault injection into and observation of hostwin's address
// space and private heap calls, for tests of the memory manager.
#pragma once

#include <stddef.h>

#include "hostwin/win32.h"

// Faults. HostResetMemoryFaults turns all of them off.
void HostFailReservations(bool fail);  // every MEM_RESERVE fails
void HostFailCommits(bool fail);       // every MEM_COMMIT fails
void HostFailHeapCreate(bool fail);
void HostFailHeapAfter(long successes);  // HeapAlloc and HeapReAlloc: after this many more
                                         // successes every call fails; negative: never
void HostFailHeapSize(bool fail);        // HeapSize reports failure, (SIZE_T)-1
void HostResetMemoryFaults();

// Another user of the address space: maps [address, address + size) inaccessible,
// outside of VirtualAlloc. False when the range is not free.
bool HostOccupyAddressRange(void* address, size_t size);
void HostReleaseOccupiedRanges();

// Observation
size_t HostReservationCount();
bool HostIsReservationBase(const void* address);
size_t HostCommittedPageCount();          // 4096-byte pages, all reservations
bool HostIsCommitted(const void* address);
SIZE_T HostLastHeapRequest();              // bytes asked of the last HeapAlloc or HeapReAlloc
size_t HostHeapBlockCount(HANDLE heap);

// Releases every reservation made through VirtualAlloc (tests start afresh).
void HostReleaseAllReservations();
