// The memory manager. Small blocks (up to 4096 bytes) come from ten size classes
// whose pages are cut from 1 MiB regions reserved at fixed slots; everything else
// comes from a private heap. A block's kind follows from its address alone: the
// region table marks the slots that hold a region of ours.
//
// All regions lie below 2 GiB (slots 8 to 1926), so every link stored inside a
// region - the idle-list links of page descriptors and the free-list links of
// free blocks - is a 32-bit address. That keeps a page descriptor at 16 bytes and
// a free block's links in its first 8 bytes in the 64-bit host build too; the
// descriptor names its size class by index instead of by pointer.
#include "core/memory.h"

#include "core/appstate.h"
#include "core/boxes.h"
#include "core/exit.h"
#include "core/platform.h"

#ifndef _WIN32
#include "core/memory_internal.h"
#include "hostwin/host_memory.h"
#endif

namespace {

enum : uint32_t {
  kPageSize = 4096,
  kRegionSize = 1u << 20,
  kPagesPerRegion = 256,
  kFirstSlot = 8,
  kLastSlot = 1926,
  kSlotCount = kLastSlot - kFirstSlot + 1,  // 1919
  kTableSlots = 4096,                       // 1 MiB slots of a 32-bit address space
  kClassCount = 10,
  kLargestSize = 0x7FFFFFEF,
};

// A free small block: the links of its class's free list.
struct FreeBlock {
  uint32_t next;
  uint32_t prev;
};

// One per page of a region, in page 0. Descriptor 0 is the region header: its
// first field counts the region's committed data pages.
struct PageDescriptor {
  uint32_t next;       // idle list, while the page is not committed
  uint32_t prev;
  uint32_t sizeClass;  // index of the class the page serves, while committed
  int32_t usedCount;   // allocated blocks of the page
};
static_assert(sizeof(PageDescriptor) == 16, "256 descriptors fill page 0");

struct SizeClass {
  FreeBlock* freeHead;
  PageDescriptor* sparePage;  // the one all-free page that stays committed
  int32_t blockSize;
};

SizeClass sizeClasses[kClassCount] = {
    {nullptr, nullptr, 8},   {nullptr, nullptr, 16},   {nullptr, nullptr, 32},   {nullptr, nullptr, 64},
    {nullptr, nullptr, 128}, {nullptr, nullptr, 256},  {nullptr, nullptr, 512},  {nullptr, nullptr, 1024},
    {nullptr, nullptr, 2048}, {nullptr, nullptr, 4096},
};

HANDLE privateHeap = nullptr;
uint8_t* regionTable = nullptr;          // kTableSlots bytes in the private heap
PageDescriptor* idleHead = nullptr;      // descriptors of uncommitted data pages, all regions
uintptr_t emptyRegion = 0;               // the one region without committed data pages
uint32_t nextSlot = kFirstSlot;
bool messageShown = false;

inline uint32_t Address32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
inline FreeBlock* BlockAt(uint32_t address) { return reinterpret_cast<FreeBlock*>(static_cast<uintptr_t>(address)); }
inline PageDescriptor* DescriptorAt(uint32_t address) {
  return reinterpret_cast<PageDescriptor*>(static_cast<uintptr_t>(address));
}

inline uintptr_t RegionOf(const void* p) { return reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kRegionSize - 1); }

inline PageDescriptor* DescriptorOf(const void* p) {
  uintptr_t a = reinterpret_cast<uintptr_t>(p);
  return reinterpret_cast<PageDescriptor*>((a & ~uintptr_t(kRegionSize - 1)) + ((a >> 12) & 0xFF) * 16);
}

inline uintptr_t PageOf(const PageDescriptor* d) {
  uintptr_t region = RegionOf(d);
  return region + (reinterpret_cast<uintptr_t>(d) - region) * 256;
}

inline int32_t& CommittedPages(uintptr_t region) { return *reinterpret_cast<int32_t*>(region); }

// Only addresses below 4 GiB are looked up, so no address of a wider address
// space can be taken for a small block.
inline bool IsSmallBlock(const void* p) {
  uintptr_t slot = reinterpret_cast<uintptr_t>(p) >> 20;
  return slot < kTableSlots && regionTable[slot] != 0;
}

inline uint32_t RoundToHeapUnit(uint32_t size) { return (size + 255) & ~uint32_t(255); }

inline void CopyBytes(void* to, const void* from, uint32_t count) { __builtin_memcpy(to, from, count); }

// Reserves the next free slot, commits its page 0 and links its data pages into
// the idle list (which is empty whenever a region is created).
bool CreateRegion() {
  for (uint32_t attempt = 0; attempt < kSlotCount; attempt++) {
    uint32_t slot = nextSlot;
    nextSlot = slot == kLastSlot ? kFirstSlot : slot + 1;
    if (regionTable[slot]) continue;
    void* wanted = reinterpret_cast<void*>(static_cast<uintptr_t>(slot) << 20);
    void* got = VirtualAlloc(wanted, kRegionSize, MEM_RESERVE, PAGE_READWRITE);
    if (!got) continue;
    if (got != wanted || !VirtualAlloc(got, kPageSize, MEM_COMMIT, PAGE_READWRITE)) {
      VirtualFree(got, 0, MEM_RELEASE);
      continue;
    }
    regionTable[slot] = 1;
    uintptr_t region = reinterpret_cast<uintptr_t>(got);
    emptyRegion = region;
    CommittedPages(region) = 0;
    PageDescriptor* d = reinterpret_cast<PageDescriptor*>(region);
    for (uint32_t i = 1; i < kPagesPerRegion; i++) {
      d[i].next = i < kPagesPerRegion - 1 ? Address32(&d[i + 1]) : Address32(idleHead);
      d[i].prev = i > 1 ? Address32(&d[i - 1]) : 0;
    }
    if (idleHead) idleHead->prev = Address32(&d[kPagesPerRegion - 1]);
    idleHead = &d[1];
    return true;
  }
  return false;
}

inline void UnlinkIdle(PageDescriptor* d) {
  if (d->prev) DescriptorAt(d->prev)->next = d->next;
  else idleHead = DescriptorAt(d->next);
  if (d->next) DescriptorAt(d->next)->prev = d->prev;
}

void ReleaseEmptyRegion() {
  uintptr_t region = emptyRegion;
  if (!region) return;
  emptyRegion = 0;
  PageDescriptor* d = reinterpret_cast<PageDescriptor*>(region);
  for (uint32_t i = 1; i < kPagesPerRegion; i++) UnlinkIdle(&d[i]);
  regionTable[region >> 20] = 0;
  VirtualFree(reinterpret_cast<void*>(region), kPageSize, MEM_DECOMMIT);
  VirtualFree(reinterpret_cast<void*>(region), 0, MEM_RELEASE);
}

void ReleaseSparePage(SizeClass* c) {
  PageDescriptor* d = c->sparePage;
  if (!d) return;
  c->sparePage = nullptr;
  uintptr_t page = PageOf(d);
  for (uint32_t offset = 0; offset < kPageSize; offset += c->blockSize) {
    FreeBlock* b = reinterpret_cast<FreeBlock*>(page + offset);
    if (b->prev) BlockAt(b->prev)->next = b->next;
    else c->freeHead = BlockAt(b->next);
    if (b->next) BlockAt(b->next)->prev = b->prev;
  }
  VirtualFree(reinterpret_cast<void*>(page), kPageSize, MEM_DECOMMIT);
  d->prev = 0;
  d->next = Address32(idleHead);
  if (idleHead) idleHead->prev = Address32(d);
  idleHead = d;
  uintptr_t region = RegionOf(d);
  if (--CommittedPages(region) == 0) {
    ReleaseEmptyRegion();
    emptyRegion = region;
  }
}

// Commits the first idle page and cuts it into blocks of the class, which become
// the class's free list in ascending address order. The page starts as the
// class's spare page; the allocation that follows takes that mark away.
bool GiveNewPage(SizeClass* c) {
  if (!idleHead && !CreateRegion()) return false;
  PageDescriptor* d = idleHead;
  uintptr_t page = PageOf(d);
  if (!VirtualAlloc(reinterpret_cast<void*>(page), kPageSize, MEM_COMMIT, PAGE_READWRITE)) return false;
  uintptr_t region = RegionOf(d);
  CommittedPages(region)++;
  if (region == emptyRegion) emptyRegion = 0;
  idleHead = DescriptorAt(d->next);
  if (idleHead) idleHead->prev = 0;

  uint32_t size = c->blockSize;
  uint32_t first = static_cast<uint32_t>(page);
  uint32_t last = first + kPageSize - size;
  for (uint32_t a = first; a < last; a += size) {
    BlockAt(a)->next = a + size;
    BlockAt(a)->prev = a == first ? 0 : a - size;
  }
  BlockAt(last)->next = Address32(c->freeHead);
  BlockAt(last)->prev = last == first ? 0 : last - size;
  if (c->freeHead) c->freeHead->prev = last;
  c->freeHead = BlockAt(first);

  d->sizeClass = static_cast<uint32_t>(c - sizeClasses);
  d->usedCount = 0;
  c->sparePage = d;
  return true;
}

void* TakeBlock(SizeClass* c) {
  if (!c->freeHead && !GiveNewPage(c)) return nullptr;
  FreeBlock* b = c->freeHead;
  PageDescriptor* d = DescriptorOf(b);
  d->usedCount++;
  if (d == c->sparePage) c->sparePage = nullptr;
  FreeBlock* next = BlockAt(b->next);
  c->freeHead = next;
  if (next) next->prev = 0;
  return b;
}

}  // namespace

int MemInit() {
  if (privateHeap || regionTable) return 0;
  privateHeap = HeapCreate(HEAP_NO_SERIALIZE, 4096, 0);
  if (!privateHeap) return 0;
  regionTable = static_cast<uint8_t*>(HeapAlloc(privateHeap, HEAP_NO_SERIALIZE, kTableSlots));
  if (!regionTable) return 0;
  for (uint32_t i = 0; i < kTableSlots; i++) regionTable[i] = 0;
  return CreateRegion() ? 1 : 0;
}

void* MemAlloc(int32_t size) {
  uint32_t n = static_cast<uint32_t>(size);
  if (n > kLargestSize) {
    ReportOutOfMemory();
    return nullptr;
  }
  if (n == 0) n = 1;
  if (n <= kPageSize) {
    SizeClass* c = sizeClasses;
    while (static_cast<uint32_t>(c->blockSize) < n) c++;
    if (void* p = TakeBlock(c)) return p;
  }
  void* p = HeapAlloc(privateHeap, HEAP_NO_SERIALIZE, RoundToHeapUnit(n));
  if (!p) ReportOutOfMemory();
  return p;
}

void MemFree(void* p) {
  if (!p) return;
  if (!IsSmallBlock(p)) {
    HeapFree(privateHeap, HEAP_NO_SERIALIZE, p);
    return;
  }
  PageDescriptor* d = DescriptorOf(p);
  SizeClass* c = &sizeClasses[d->sizeClass];
  FreeBlock* b = static_cast<FreeBlock*>(p);
  b->prev = 0;
  b->next = Address32(c->freeHead);
  if (c->freeHead) c->freeHead->prev = Address32(b);
  c->freeHead = b;
  if (--d->usedCount == 0) {
    // A class keeps one all-free page; an older one goes back to the system.
    ReleaseSparePage(c);
    c->sparePage = d;
  }
}

void* MemRealloc(void* p, int32_t newSize) {
  if (!p) return newSize > 0 ? MemAlloc(newSize) : nullptr;
  if (newSize <= 0) {
    MemFree(p);
    return nullptr;
  }
  uint32_t size = static_cast<uint32_t>(newSize);
  if (IsSmallBlock(p)) {
    uint32_t a = static_cast<uint32_t>(sizeClasses[DescriptorOf(p)->sizeClass].blockSize);
    // A block stays unless it grows past its size or shrinks to a quarter of it or less.
    if ((size <= 8 && a <= 8) || (a / 4 < size && size <= a)) return p;
    void* q = MemAlloc(newSize);
    if (!q) return nullptr;
    CopyBytes(q, p, size < a ? size : a);
    MemFree(p);
    return q;
  }
  if (size > 2048) {
    void* q = HeapReAlloc(privateHeap, HEAP_NO_SERIALIZE, p, RoundToHeapUnit(size));
    if (!q) ReportOutOfMemory();
    return q;
  }
  SIZE_T s = HeapSize(privateHeap, HEAP_NO_SERIALIZE, p);
  if (s == static_cast<SIZE_T>(-1)) {
    ReportOutOfMemory();
    return nullptr;
  }
  void* q = MemAlloc(newSize);
  if (!q) return nullptr;
  CopyBytes(q, p, size < s ? size : static_cast<uint32_t>(s));
  HeapFree(privateHeap, HEAP_NO_SERIALIZE, p);
  return q;
}

void MemShutdown() {
  if (privateHeap) HeapDestroy(privateHeap);
  privateHeap = nullptr;
  regionTable = nullptr;  // lived in the heap
}

void ReportOutOfMemory() {
  if (messageShown) return;
  messageShown = true;
  ShowFatalError(mainWindow, "Insufficient memory, terminating.", "Memory Error");
  ExitProgram();
}

#ifndef _WIN32
// Host build: read-only introspection and a fresh start for tests.

HANDLE MemHeapHandle() { return privateHeap; }

int MemBlockClass(const void* p) {
  if (!regionTable || !IsSmallBlock(p)) return -1;
  return static_cast<int>(DescriptorOf(p)->sizeClass);
}

int32_t MemClassBlockSize(int index) { return sizeClasses[index].blockSize; }

void* MemSparePage(int index) {
  PageDescriptor* d = sizeClasses[index].sparePage;
  return d ? reinterpret_cast<void*>(PageOf(d)) : nullptr;
}

int32_t MemFreeBlockCount(int index) {
  int32_t count = 0;
  for (FreeBlock* b = sizeClasses[index].freeHead; b; b = BlockAt(b->next)) count++;
  return count;
}

void* MemEmptyRegion() { return reinterpret_cast<void*>(emptyRegion); }

int32_t MemRegionCommittedPages(const void* region) { return CommittedPages(RegionOf(region)); }

bool MemSlotMarked(uint32_t slot) { return regionTable && slot < kTableSlots && regionTable[slot] != 0; }

uint32_t MemNextSlot() { return nextSlot; }

int32_t MemIdlePageCount() {
  int32_t count = 0;
  for (PageDescriptor* d = idleHead; d; d = DescriptorAt(d->next)) count++;
  return count;
}

void MemMarkOutOfMemoryShown() { messageShown = true; }

void MemResetForTests() {
  if (privateHeap) HeapDestroy(privateHeap);
  HostReleaseAllReservations();
  privateHeap = nullptr;
  regionTable = nullptr;
  idleHead = nullptr;
  emptyRegion = 0;
  nextSlot = kFirstSlot;
  messageShown = false;
  for (SizeClass& c : sizeClasses) {
    c.freeHead = nullptr;
    c.sparePage = nullptr;
  }
}
#endif
