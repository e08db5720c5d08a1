// The program's memory manager: small blocks from ten size classes in 1 MiB
// regions at fixed slots, everything else from a private heap.
// Every dynamic allocation of the setup program goes through these calls.
#pragma once

#include <stdint.h>

int MemInit();                                // nonzero on success; once only
void* MemAlloc(int32_t size);                 // null only while the out-of-memory exit runs
void MemFree(void* p);                        // null is ignored
void* MemRealloc(void* p, int32_t newSize);   // size <= 0 frees and returns null
void MemShutdown();                           // destroys the private heap; last call of the process
void ReportOutOfMemory();                     // the one out-of-memory box, then ExitProgram
