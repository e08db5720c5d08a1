// Host build: address space and private heaps.
//
// A reservation is an inaccessible anonymous mapping; a reservation at a given
// address either lands exactly there or fails (MAP_FIXED_NOREPLACE, and a
// mapping placed elsewhere by an older kernel is taken back). Committing makes
// pages readable and writable; decommitting drops their contents and makes them
// inaccessible again, so a page committed anew reads as zeros, as on Windows.
//
// A private heap is a list of malloc blocks with a small header, so that
// HeapSize reports the size asked for and HeapDestroy frees every block.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "hostwin/host_memory.h"
#include "hostwin/win_memory.h"

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

namespace {

constexpr uintptr_t kPage = 4096;
constexpr uintptr_t kGranularity = 65536;  // reservations start at multiples of this
constexpr SIZE_T kLargestHeapBlock = 0x7FFFFFFF;  // a 32-bit process has no room for more

struct Reservation {
  size_t size;
  std::vector<bool> committed;  // one per page
};

std::map<uintptr_t, Reservation> reservations;  // by base address
std::map<uintptr_t, size_t> occupiedRanges;
size_t committedPages = 0;

bool failReservations = false;
bool failCommits = false;
bool failHeapCreate = false;
bool failHeapSize = false;
long heapSuccessesLeft = -1;
SIZE_T lastHeapRequest = 0;

void CheckPageSize() {
  static bool checked = false;
  if (checked) return;
  checked = true;
  if (sysconf(_SC_PAGESIZE) != static_cast<long>(kPage)) {
    std::fprintf(stderr, "hostwin: virtual memory needs 4096-byte pages\n");
    std::abort();
  }
}

// The reservation that holds [address, address + size), or null.
std::pair<const uintptr_t, Reservation>* FindReservation(uintptr_t address, size_t size) {
  auto it = reservations.upper_bound(address);
  if (it == reservations.begin()) return nullptr;
  --it;
  if (address - it->first >= it->second.size || size > it->second.size - (address - it->first)) return nullptr;
  return &*it;
}

bool Commit(std::pair<const uintptr_t, Reservation>& r, uintptr_t from, uintptr_t to) {
  if (mprotect(reinterpret_cast<void*>(from), to - from, PROT_READ | PROT_WRITE) != 0) return false;
  for (uintptr_t page = from; page < to; page += kPage) {
    size_t index = (page - r.first) / kPage;
    if (!r.second.committed[index]) {
      r.second.committed[index] = true;
      committedPages++;
    }
  }
  return true;
}

void Decommit(std::pair<const uintptr_t, Reservation>& r, uintptr_t from, uintptr_t to) {
  void* start = reinterpret_cast<void*>(from);
  madvise(start, to - from, MADV_DONTNEED);
  mprotect(start, to - from, PROT_NONE);
  for (uintptr_t page = from; page < to; page += kPage) {
    size_t index = (page - r.first) / kPage;
    if (r.second.committed[index]) {
      r.second.committed[index] = false;
      committedPages--;
    }
  }
}

LPVOID Reserve(LPVOID address, SIZE_T size) {
  if (failReservations) return nullptr;
  uintptr_t base = reinterpret_cast<uintptr_t>(address) & ~(kGranularity - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(address) + size + kPage - 1) & ~(kPage - 1);
  int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
  if (address) {
    flags |= MAP_FIXED_NOREPLACE;
  } else {
    base = 0;
    end = (size + kPage - 1) & ~(kPage - 1);
  }
  void* got = mmap(reinterpret_cast<void*>(base), end - base, PROT_NONE, flags, -1, 0);
  if (got == MAP_FAILED) return nullptr;
  if (address && got != reinterpret_cast<void*>(base)) {
    munmap(got, end - base);
    return nullptr;
  }
  size_t length = end - base;
  reservations[reinterpret_cast<uintptr_t>(got)] = Reservation{length, std::vector<bool>(length / kPage)};
  return got;
}

// Block header of a private heap; 32 bytes keep the data 16-byte aligned.
struct HostHeap;
struct HeapBlock {
  HeapBlock* prev;
  HeapBlock* next;
  SIZE_T size;
  HostHeap* heap;
};
static_assert(sizeof(HeapBlock) % 16 == 0, "heap data stays 16-byte aligned");

struct HostHeap {
  HeapBlock list;  // circular, the header is the sentinel
  size_t blocks;
};

HeapBlock* HeaderOf(HostHeap* heap, LPCVOID memory) {
  HeapBlock* block = reinterpret_cast<HeapBlock*>(const_cast<void*>(memory)) - 1;
  if (block->heap != heap) {
    std::fprintf(stderr, "hostwin: block %p does not belong to heap %p\n", memory, static_cast<void*>(heap));
    std::abort();
  }
  return block;
}

bool HeapCallMayProceed(SIZE_T bytes) {
  lastHeapRequest = bytes;
  if (bytes > kLargestHeapBlock) return false;
  if (heapSuccessesLeft == 0) return false;
  if (heapSuccessesLeft > 0) heapSuccessesLeft--;
  return true;
}

}  // namespace

// Committed pages are always readable and writable, whatever the protection asked.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
  CheckPageSize();
  if (size == 0) return nullptr;
  if (allocationType & MEM_RESERVE) {
    LPVOID base = Reserve(address, size);
    if (!base || !(allocationType & MEM_COMMIT)) return base;
    if (failCommits || !VirtualAlloc(base, size, MEM_COMMIT, protect)) {
      VirtualFree(base, 0, MEM_RELEASE);
      return nullptr;
    }
    return base;
  }
  if (!(allocationType & MEM_COMMIT) || failCommits) return nullptr;
  uintptr_t from = reinterpret_cast<uintptr_t>(address) & ~(kPage - 1);
  uintptr_t to = (reinterpret_cast<uintptr_t>(address) + size + kPage - 1) & ~(kPage - 1);
  auto* r = FindReservation(from, to - from);
  if (!r) return nullptr;
  return Commit(*r, from, to) ? reinterpret_cast<LPVOID>(from) : nullptr;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
  uintptr_t a = reinterpret_cast<uintptr_t>(address);
  if (freeType == MEM_RELEASE) {
    auto it = reservations.find(a);
    if (size != 0 || it == reservations.end()) return FALSE;
    for (bool committed : it->second.committed) committedPages -= committed;
    munmap(address, it->second.size);
    reservations.erase(it);
    return TRUE;
  }
  if (freeType != MEM_DECOMMIT) return FALSE;
  uintptr_t from = a & ~(kPage - 1);
  auto* r = FindReservation(from, 1);
  if (!r) return FALSE;
  uintptr_t to = size == 0 ? r->first + r->second.size : (a + size + kPage - 1) & ~(kPage - 1);
  if (to - r->first > r->second.size) return FALSE;
  Decommit(*r, from, to);
  return TRUE;
}

HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T) {
  if (failHeapCreate) return nullptr;
  HostHeap* heap = new HostHeap;
  heap->list.prev = heap->list.next = &heap->list;
  heap->list.size = 0;
  heap->list.heap = heap;
  heap->blocks = 0;
  return heap;
}

BOOL HeapDestroy(HANDLE handle) {
  HostHeap* heap = static_cast<HostHeap*>(handle);
  if (!heap) return FALSE;
  for (HeapBlock* b = heap->list.next; b != &heap->list;) {
    HeapBlock* next = b->next;
    std::free(b);
    b = next;
  }
  delete heap;
  return TRUE;
}

LPVOID HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes) {
  HostHeap* heap = static_cast<HostHeap*>(handle);
  if (!heap || !HeapCallMayProceed(bytes)) return nullptr;
  HeapBlock* b = static_cast<HeapBlock*>(std::malloc(sizeof(HeapBlock) + bytes));
  if (!b) return nullptr;
  if (flags & HEAP_ZERO_MEMORY) std::memset(b + 1, 0, bytes);
  b->size = bytes;
  b->heap = heap;
  b->prev = heap->list.prev;
  b->next = &heap->list;
  b->prev->next = b;
  heap->list.prev = b;
  heap->blocks++;
  return b + 1;
}

LPVOID HeapReAlloc(HANDLE handle, DWORD flags, LPVOID memory, SIZE_T bytes) {
  HostHeap* heap = static_cast<HostHeap*>(handle);
  if (!heap || !memory) return nullptr;
  HeapBlock* old = HeaderOf(heap, memory);
  if (!HeapCallMayProceed(bytes)) return nullptr;
  SIZE_T oldSize = old->size;
  HeapBlock* b = static_cast<HeapBlock*>(std::realloc(old, sizeof(HeapBlock) + bytes));
  if (!b) return nullptr;  // the old block stays as it was
  b->prev->next = b;
  b->next->prev = b;
  b->size = bytes;
  if ((flags & HEAP_ZERO_MEMORY) && bytes > oldSize) std::memset(reinterpret_cast<char*>(b + 1) + oldSize, 0, bytes - oldSize);
  return b + 1;
}

SIZE_T HeapSize(HANDLE handle, DWORD, LPCVOID memory) {
  HostHeap* heap = static_cast<HostHeap*>(handle);
  if (!heap || !memory || failHeapSize) return static_cast<SIZE_T>(-1);
  return HeaderOf(heap, memory)->size;
}

BOOL HeapFree(HANDLE handle, DWORD, LPVOID memory) {
  HostHeap* heap = static_cast<HostHeap*>(handle);
  if (!heap) return FALSE;
  if (!memory) return TRUE;
  HeapBlock* b = HeaderOf(heap, memory);
  b->prev->next = b->next;
  b->next->prev = b->prev;
  heap->blocks--;
  std::free(b);
  return TRUE;
}

// Test controls

void HostFailReservations(bool fail) { failReservations = fail; }
void HostFailCommits(bool fail) { failCommits = fail; }
void HostFailHeapCreate(bool fail) { failHeapCreate = fail; }
void HostFailHeapAfter(long successes) { heapSuccessesLeft = successes < 0 ? -1 : successes; }
void HostFailHeapSize(bool fail) { failHeapSize = fail; }

void HostResetMemoryFaults() {
  failReservations = failCommits = failHeapCreate = failHeapSize = false;
  heapSuccessesLeft = -1;
}

bool HostOccupyAddressRange(void* address, size_t size) {
  void* got = mmap(address, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
  if (got == MAP_FAILED) return false;
  if (got != address) {
    munmap(got, size);
    return false;
  }
  occupiedRanges[reinterpret_cast<uintptr_t>(address)] = size;
  return true;
}

void HostReleaseOccupiedRanges() {
  for (auto& [base, size] : occupiedRanges) munmap(reinterpret_cast<void*>(base), size);
  occupiedRanges.clear();
}

size_t HostReservationCount() { return reservations.size(); }

bool HostIsReservationBase(const void* address) {
  return reservations.count(reinterpret_cast<uintptr_t>(address)) != 0;
}

size_t HostCommittedPageCount() { return committedPages; }

bool HostIsCommitted(const void* address) {
  uintptr_t a = reinterpret_cast<uintptr_t>(address);
  auto* r = FindReservation(a, 1);
  return r && r->second.committed[(a - r->first) / kPage];
}

SIZE_T HostLastHeapRequest() { return lastHeapRequest; }

size_t HostHeapBlockCount(HANDLE heap) { return heap ? static_cast<HostHeap*>(heap)->blocks : 0; }

void HostReleaseAllReservations() {
  for (auto& [base, r] : reservations) munmap(reinterpret_cast<void*>(base), r.size);
  reservations.clear();
  committedPages = 0;
}
