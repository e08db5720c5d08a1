// The memory manager: size classes, regions at fixed slots, spare pages and the
// empty region, the heap side, MemRealloc's keep and move rules and the
// out-of-memory exit; then a long randomized run against a shadow model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "core/appstate.h"
#include "core/memory.h"
#include "core/memory_internal.h"
#include "hostwin/host_control.h"
#include "hostwin/host_memory.h"

namespace {

constexpr uintptr_t kMiB = 1u << 20;
constexpr int kClass4096 = 9;
constexpr int kClass2048 = 8;

void* SlotAddress(uint32_t slot) { return reinterpret_cast<void*>(uintptr_t(slot) * kMiB); }
uint32_t SlotOf(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p) / kMiB); }
void* PageOf(const void* p) { return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(4095)); }

// Block size of a small block, 0 for a heap block.
int32_t SmallSize(const void* p) {
  int c = MemBlockClass(p);
  return c < 0 ? 0 : MemClassBlockSize(c);
}
SIZE_T HeapBlockSize(const void* p) { return HeapSize(MemHeapHandle(), HEAP_NO_SERIALIZE, p); }

void Fill(void* p, int32_t size, uint8_t seed) {
  for (int32_t i = 0; i < size; i++) static_cast<uint8_t*>(p)[i] = uint8_t(seed + i * 7);
}
bool Holds(const void* p, int32_t size, uint8_t seed) {
  for (int32_t i = 0; i < size; i++)
    if (static_cast<const uint8_t*>(p)[i] != uint8_t(seed + i * 7)) return false;
  return true;
}

class Memory : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override {
    MemResetForTests();
    HostResetMemoryFaults();
    HostReleaseOccupiedRanges();
    HostSetExitHook({});
    mainWindow = nullptr;
  }
  static void Fresh() {
    MemResetForTests();
    HostResetMemoryFaults();
    HostReleaseOccupiedRanges();
    HostMessageBoxes().clear();
    HostSetExitHook({});
  }
};

TEST_F(Memory, InitCreatesHeapTableAndOneEmptyRegionOnce) {
  ASSERT_EQ(MemInit(), 1);
  HANDLE heap = MemHeapHandle();
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(HostHeapBlockCount(heap), 1u);  // the region table
  EXPECT_TRUE(MemSlotMarked(8));
  EXPECT_FALSE(MemSlotMarked(9));
  EXPECT_EQ(MemEmptyRegion(), SlotAddress(8));
  EXPECT_EQ(MemRegionCommittedPages(SlotAddress(8)), 0);
  EXPECT_EQ(MemIdlePageCount(), 255);
  EXPECT_EQ(MemNextSlot(), 9u);
  EXPECT_EQ(HostReservationCount(), 1u);
  EXPECT_EQ(HostCommittedPageCount(), 1u);  // page 0 with the descriptors
  EXPECT_TRUE(HostIsCommitted(SlotAddress(8)));

  EXPECT_EQ(MemInit(), 0);
  EXPECT_EQ(MemHeapHandle(), heap);
  EXPECT_EQ(HostHeapBlockCount(heap), 1u);
  EXPECT_EQ(HostReservationCount(), 1u);
  EXPECT_EQ(MemNextSlot(), 9u);
}

TEST_F(Memory, InitFailsWithoutHeap) {
  HostFailHeapCreate(true);
  EXPECT_EQ(MemInit(), 0);
  EXPECT_EQ(HostReservationCount(), 0u);
}

TEST_F(Memory, SizesGoToTheirClassOrToTheHeapRoundedTo256) {
  ASSERT_EQ(MemInit(), 1);
  struct Case {
    int32_t size;
    int32_t blockSize;  // 0: heap block
    SIZE_T heapSize;
  } cases[] = {
      {0, 8, 0},       {1, 8, 0},        {8, 8, 0},        {9, 16, 0},       {16, 16, 0},
      {17, 32, 0},     {33, 64, 0},      {100, 128, 0},    {129, 256, 0},    {300, 512, 0},
      {1000, 1024, 0}, {2048, 2048, 0},  {2049, 4096, 0},  {4096, 4096, 0},  {4097, 0, 4352},
      {4352, 0, 4352}, {4353, 0, 4608},  {5000, 0, 5120},  {65536, 0, 65536},
  };
  std::vector<void*> blocks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    void* p = MemAlloc(c.size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SmallSize(p), c.blockSize);
    if (c.blockSize) {
      EXPECT_EQ(SlotOf(p), 8u);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.blockSize, 0u);
    } else {
      EXPECT_EQ(HeapBlockSize(p), c.heapSize);
    }
    Fill(p, std::max(c.size, 1), uint8_t(c.size));
    blocks.push_back(p);
  }
  for (size_t i = 0; i < blocks.size(); i++) {
    EXPECT_TRUE(Holds(blocks[i], std::max(cases[i].size, 1), uint8_t(cases[i].size))) << cases[i].size;
    MemFree(blocks[i]);
  }
  MemFree(nullptr);
  EXPECT_EQ(HostHeapBlockCount(MemHeapHandle()), 1u);
}

TEST_F(Memory, FreshPageHandsOutBlocksInAscendingOrderAndFreedBlocksFirst) {
  ASSERT_EQ(MemInit(), 1);
  char* first = static_cast<char*>(MemAlloc(64));
  EXPECT_EQ(first, static_cast<char*>(SlotAddress(8)) + 4096);  // data page 1
  EXPECT_EQ(MemSparePage(3), nullptr);  // the allocation took the new page's spare mark
  EXPECT_EQ(MemAlloc(64), first + 64);
  EXPECT_EQ(MemAlloc(50), first + 128);
  MemFree(first + 64);
  EXPECT_EQ(MemAlloc(64), first + 64);
  EXPECT_EQ(MemFreeBlockCount(3), 64 - 3);
}

TEST_F(Memory, OnePagePerClassStaysAsSpareAndASecondOneGoesBack) {
  ASSERT_EQ(MemInit(), 1);
  void* a = MemAlloc(4096);
  void* b = MemAlloc(4096);
  ASSERT_NE(PageOf(a), PageOf(b));
  EXPECT_EQ(HostCommittedPageCount(), 3u);
  EXPECT_EQ(MemRegionCommittedPages(a), 2);

  MemFree(a);  // all blocks of a's page free: it stays committed as the spare page
  EXPECT_EQ(MemSparePage(kClass4096), a);
  EXPECT_TRUE(HostIsCommitted(a));
  EXPECT_EQ(HostCommittedPageCount(), 3u);

  MemFree(b);  // a second all-free page: the older spare goes back to the system
  EXPECT_EQ(MemSparePage(kClass4096), b);
  EXPECT_FALSE(HostIsCommitted(a));
  EXPECT_TRUE(HostIsCommitted(b));
  EXPECT_EQ(HostCommittedPageCount(), 2u);
  EXPECT_EQ(MemRegionCommittedPages(b), 1);
  EXPECT_EQ(MemFreeBlockCount(kClass4096), 1);
  EXPECT_EQ(MemIdlePageCount(), 254);

  EXPECT_EQ(MemAlloc(4000), b);  // the spare page serves first and loses its mark
  EXPECT_EQ(MemSparePage(kClass4096), nullptr);
  EXPECT_EQ(MemAlloc(4096), a);  // the released page comes back from the front of the idle list
  EXPECT_TRUE(HostIsCommitted(a));
}

TEST_F(Memory, ReleasingASparePageTakesAllItsBlocksOffTheFreeList) {
  ASSERT_EQ(MemInit(), 1);
  // Two pages of the 8-byte class, the second with interleaved frees.
  std::vector<void*> page1, page2;
  for (int i = 0; i < 512; i++) page1.push_back(MemAlloc(8));
  for (int i = 0; i < 512; i++) page2.push_back(MemAlloc(1));
  ASSERT_NE(PageOf(page1[0]), PageOf(page2[0]));
  void* keep = MemAlloc(8);  // a third page stays in use
  for (int i = 0; i < 512; i += 2) MemFree(page2[i]);
  for (void* p : page1) MemFree(p);
  EXPECT_EQ(MemSparePage(0), PageOf(page1[0]));
  for (int i = 1; i < 512; i += 2) MemFree(page2[i]);
  EXPECT_EQ(MemSparePage(0), PageOf(page2[0]));
  EXPECT_FALSE(HostIsCommitted(page1[0]));
  EXPECT_EQ(MemFreeBlockCount(0), 512 + 511);  // page 2 and the rest of the third page
  std::set<void*> handed;
  for (int i = 0; i < 512 + 511; i++) {
    void* p = MemAlloc(8);
    EXPECT_NE(PageOf(p), PageOf(page1[0]));
    EXPECT_TRUE(handed.insert(p).second);
  }
  EXPECT_NE(PageOf(MemAlloc(8)), PageOf(keep));  // both pages are full now
}

TEST_F(Memory, EmptyRegionStaysAndASecondOneIsReleased) {
  ASSERT_EQ(MemInit(), 1);
  void* x = MemAlloc(2048);  // region 8, page 1
  std::vector<void*> a, b;
  for (int i = 0; i < 254; i++) a.push_back(MemAlloc(4096));  // region 8, pages 2 to 255
  for (int i = 0; i < 255; i++) b.push_back(MemAlloc(4096));  // region 9
  void* c = MemAlloc(4096);                                  // region 10
  EXPECT_EQ(SlotOf(x), 8u);
  EXPECT_EQ(SlotOf(a.back()), 8u);
  EXPECT_EQ(SlotOf(b.front()), 9u);
  EXPECT_EQ(SlotOf(b.back()), 9u);
  EXPECT_EQ(SlotOf(c), 10u);
  EXPECT_EQ(MemEmptyRegion(), nullptr);
  EXPECT_EQ(HostReservationCount(), 3u);

  MemFree(c);
  MemFree(b[0]);  // releases c's page: region 10 is now the empty region
  EXPECT_EQ(MemEmptyRegion(), SlotAddress(10));
  EXPECT_EQ(MemRegionCommittedPages(SlotAddress(10)), 0);
  EXPECT_TRUE(HostIsReservationBase(SlotAddress(10)));
  for (size_t i = 1; i < b.size(); i++) MemFree(b[i]);
  EXPECT_EQ(MemRegionCommittedPages(SlotAddress(9)), 1);  // the spare page

  MemFree(a[0]);  // releases the spare in region 9: a second empty region
  EXPECT_EQ(MemEmptyRegion(), SlotAddress(9));
  EXPECT_FALSE(MemSlotMarked(10));
  EXPECT_FALSE(HostIsReservationBase(SlotAddress(10)));
  EXPECT_TRUE(MemSlotMarked(9));
  EXPECT_EQ(HostReservationCount(), 2u);
  EXPECT_EQ(MemIdlePageCount(), 255);  // region 9's pages; a[0]'s page is the spare
  for (size_t i = 1; i < a.size(); i++) MemFree(a[i]);
  MemFree(x);
  EXPECT_EQ(MemSparePage(kClass2048), PageOf(x));
  EXPECT_EQ(MemSparePage(kClass4096), PageOf(a.back()));
  EXPECT_EQ(MemRegionCommittedPages(SlotAddress(8)), 2);
  EXPECT_EQ(HostCommittedPageCount(), 2u + 2u);  // two pages 0, two spare pages
  EXPECT_EQ(MemNextSlot(), 11u);
}

TEST_F(Memory, ReleasedSlotsAreReusedOnlyAfterTheSearchWrapsAround) {
  ASSERT_EQ(MemInit(), 1);
  // Regions 8, 9 and 10; then region 10 is released while 9 stays as the empty region.
  std::vector<void*> a, b;
  void* x = MemAlloc(2048);
  for (int i = 0; i < 254; i++) a.push_back(MemAlloc(4096));
  for (int i = 0; i < 255; i++) b.push_back(MemAlloc(4096));
  void* c = MemAlloc(4096);
  MemFree(c);
  for (void* p : b) MemFree(p);
  MemFree(a[0]);
  ASSERT_FALSE(MemSlotMarked(10));
  ASSERT_EQ(MemNextSlot(), 11u);

  // Use every idle page, then one more: the new region goes to slot 11, not to the free slot 10.
  std::vector<void*> more;
  while (MemIdlePageCount() > 0 || MemFreeBlockCount(kClass4096) > 0) more.push_back(MemAlloc(4096));
  void* next = MemAlloc(4096);
  EXPECT_EQ(SlotOf(next), 11u);

  // With slots 12 to 1926 taken by someone else, the search wraps around to slot 10.
  more.push_back(next);
  while (MemIdlePageCount() > 0 || MemFreeBlockCount(kClass4096) > 0) more.push_back(MemAlloc(4096));
  ASSERT_TRUE(HostOccupyAddressRange(SlotAddress(12), (1926 - 12 + 1) * kMiB));
  void* wrapped = MemAlloc(4096);
  EXPECT_EQ(SlotOf(wrapped), 10u);
  EXPECT_EQ(MemNextSlot(), 11u);
  EXPECT_NE(MemBlockClass(wrapped), -1);
  (void)x;
}

TEST_F(Memory, RegionGoesToTheNextSlotThatCanBeReservedExactly) {
  struct Case {
    const char* what;
    uintptr_t occupiedStart;  // relative to slot 8
    uintptr_t occupiedSize;
    uint32_t expectedSlot;
  } cases[] = {
      {"whole slot 8", 0, kMiB, 9},
      {"last page of slot 8", kMiB - 4096, 4096, 9},
      {"slots 8 to 100", 0, 93 * kMiB, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    ASSERT_TRUE(HostOccupyAddressRange(static_cast<char*>(SlotAddress(8)) + c.occupiedStart, c.occupiedSize));
    ASSERT_EQ(MemInit(), 1);
    EXPECT_EQ(MemEmptyRegion(), SlotAddress(c.expectedSlot));
    EXPECT_TRUE(MemSlotMarked(c.expectedSlot));
    EXPECT_FALSE(MemSlotMarked(8));
    EXPECT_EQ(MemNextSlot(), c.expectedSlot + 1);
    EXPECT_EQ(HostReservationCount(), 1u);  // failed attempts left nothing reserved
    EXPECT_EQ(SlotOf(MemAlloc(10)), c.expectedSlot);
  }
}

TEST_F(Memory, WithoutRegionsSmallRequestsAreServedByTheHeap) {
  HostFailReservations(true);
  EXPECT_EQ(MemInit(), 0);
  EXPECT_NE(MemHeapHandle(), nullptr);
  EXPECT_EQ(MemNextSlot(), 8u);  // all 1919 slots tried, back where the search began
  EXPECT_EQ(HostReservationCount(), 0u);
  struct Case {
    int32_t size;
    SIZE_T heapSize;
  } cases[] = {{0, 256}, {16, 256}, {256, 256}, {257, 512}, {4096, 4096}};
  for (const Case& c : cases) {
    void* p = MemAlloc(c.size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemBlockClass(p), -1) << c.size;
    EXPECT_EQ(HeapBlockSize(p), c.heapSize) << c.size;
    MemFree(p);
  }
  EXPECT_TRUE(HostMessageBoxes().empty());

  HostFailReservations(false);
  void* p = MemAlloc(16);
  EXPECT_EQ(SlotOf(p), 8u);
  EXPECT_EQ(SmallSize(p), 16);
}

TEST_F(Memory, FailedCommitsSendSmallRequestsToTheHeap) {
  HostFailCommits(true);
  EXPECT_EQ(MemInit(), 0);  // page 0 of no slot could be committed
  EXPECT_EQ(HostReservationCount(), 0u);
  Fresh();
  ASSERT_EQ(MemInit(), 1);
  HostFailCommits(true);
  void* p = MemAlloc(100);
  EXPECT_EQ(MemBlockClass(p), -1);
  EXPECT_EQ(HeapBlockSize(p), 256u);
  EXPECT_EQ(MemIdlePageCount(), 255);  // the page whose commit failed stays idle
  EXPECT_EQ(MemEmptyRegion(), SlotAddress(8));
  HostFailCommits(false);
  EXPECT_EQ(SmallSize(MemAlloc(100)), 128);
  EXPECT_EQ(MemEmptyRegion(), nullptr);
}

TEST_F(Memory, ReallocKeepsOrMovesByTheRules) {
  ASSERT_EQ(MemInit(), 1);
  struct Case {
    int32_t from, to;
    bool keeps;         // the same address comes back
    int32_t blockSize;  // of the result; 0: heap block
    SIZE_T heapSize;
  } cases[] = {
      {9, 5, true, 16, 0},          // 5 > 16 / 4
      {9, 4, false, 8, 0},          // 4 is a quarter of 16: moves to the 8-byte class
      {9, 16, true, 16, 0},
      {9, 17, false, 32, 0},
      {8, 1, true, 8, 0},           // an 8-byte block is never moved for 8 or less
      {1, 8, true, 8, 0},
      {100, 33, true, 128, 0},
      {100, 32, false, 32, 0},
      {4096, 1025, true, 4096, 0},
      {4096, 1024, false, 1024, 0},
      {2048, 4096, false, 4096, 0},
      {4096, 4097, false, 0, 4352},
      {5000, 3000, false, 0, 3072},  // stays on the heap through HeapReAlloc
      {5000, 2049, false, 0, 2304},
      {5000, 9000, false, 0, 9216},
      {5000, 2048, false, 2048, 0},  // 2048 or less moves to a small block
      {5000, 2000, false, 2048, 0},
      {5000, 100, false, 128, 0},
      {5000, 1, false, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    void* p = MemAlloc(c.from);
    Fill(p, c.from, 0x5A);
    void* q = MemRealloc(p, c.to);
    ASSERT_NE(q, nullptr);
    if (c.keeps) {
      EXPECT_EQ(q, p);
    } else if (c.blockSize) {
      EXPECT_NE(q, p);
    }
    EXPECT_EQ(SmallSize(q), c.blockSize);
    if (!c.blockSize) {
      EXPECT_EQ(HeapBlockSize(q), c.heapSize);
    }
    EXPECT_TRUE(Holds(q, std::min(c.from, c.to), 0x5A));
    MemFree(q);
  }
  EXPECT_EQ(HostHeapBlockCount(MemHeapHandle()), 1u);  // the moves freed their heap blocks
}

TEST_F(Memory, ReallocOfNullAllocatesAndToZeroOrLessFrees) {
  ASSERT_EQ(MemInit(), 1);
  void* p = MemRealloc(nullptr, 10);
  EXPECT_EQ(SmallSize(p), 16);
  EXPECT_EQ(MemRealloc(nullptr, 0), nullptr);
  EXPECT_EQ(MemRealloc(nullptr, -3), nullptr);
  EXPECT_EQ(MemRealloc(p, 0), nullptr);
  EXPECT_EQ(MemAlloc(16), p);  // p went back to the front of its free list
  EXPECT_EQ(MemRealloc(p, -1), nullptr);
  EXPECT_EQ(MemAlloc(16), p);
  void* h = MemAlloc(10000);
  EXPECT_EQ(MemRealloc(h, 0), nullptr);
  EXPECT_EQ(HostHeapBlockCount(MemHeapHandle()), 1u);
  EXPECT_TRUE(HostMessageBoxes().empty());
}

// Each way into the out-of-memory reaction: one box owned by the main window,
// then ExitProgram (the heap is destroyed, the process ends with code 0).
TEST_F(Memory, OutOfMemoryShowsOneBoxAndEndsTheProgram) {
  struct Case {
    const char* what;
    void (*run)();
    SIZE_T heapRequest;  // the last request the heap saw; 0: none
  } cases[] = {
      {"0x7FFFFFF0", [] { MemAlloc(0x7FFFFFF0); }, 0},
      {"0x7FFFFFFF", [] { MemAlloc(0x7FFFFFFF); }, 0},
      {"-1", [] { MemAlloc(-1); }, 0},
      {"INT32_MIN", [] { MemAlloc(INT32_MIN); }, 0},
      // Passes the size test; no heap of a 32-bit process has 2 GiB for it.
      {"0x7FFFFFEF", [] { MemAlloc(0x7FFFFFEF); }, 0x80000000},
      {"heap fails", [] { HostFailHeapAfter(0); MemAlloc(5000); }, 5120},
      {"small side and heap fail", [] { HostFailCommits(true); HostFailHeapAfter(0); MemAlloc(16); }, 256},
      {"HeapReAlloc fails", [] { void* p = MemAlloc(5000); HostFailHeapAfter(0); MemRealloc(p, 9000); }, 9216},
      {"HeapSize fails", [] { void* p = MemAlloc(5000); HostFailHeapSize(true); MemRealloc(p, 100); }, 5120},
      {"small block grows too far", [] { MemRealloc(MemAlloc(100), 0x7FFFFFF0); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    mainWindow = reinterpret_cast<HWND>(uintptr_t(0x4242));
    ASSERT_EQ(MemInit(), 1);
    int exits = 0;
    void* duringExit = reinterpret_cast<void*>(1);
    HostSetExitHook([&](unsigned code) {
      exits++;
      EXPECT_EQ(code, 0u);
      EXPECT_EQ(MemHeapHandle(), nullptr);  // MemShutdown ran
      duringExit = MemAlloc(-1);            // the box is shown: no second one, no second exit
    });
    SIZE_T before = HostLastHeapRequest();
    EXPECT_THROW(c.run(), HostExit);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(duringExit, nullptr);
    EXPECT_EQ(HostLastHeapRequest(), c.heapRequest ? c.heapRequest : before);
    ASSERT_EQ(HostMessageBoxes().size(), 1u);
    const HostMessageBox& box = HostMessageBoxes()[0];
    EXPECT_EQ(box.owner, mainWindow);
    EXPECT_EQ(box.text, "Insufficient memory, terminating.");
    EXPECT_EQ(box.caption, "Memory Error");
    EXPECT_EQ(box.style, unsigned(MB_ICONERROR));
  }
}

// While the box is up, failures return null without a box, and MemRealloc leaves
// the old block as it was.
TEST_F(Memory, FailuresAfterTheBoxReturnNullAndKeepTheOldBlock) {
  ASSERT_EQ(MemInit(), 1);
  void* small = MemAlloc(100);
  void* large = MemAlloc(5000);
  Fill(small, 100, 1);
  Fill(large, 5000, 2);
  MemMarkOutOfMemoryShown();
  HostFailCommits(true);
  HostFailHeapAfter(0);

  EXPECT_EQ(MemAlloc(-1), nullptr);
  EXPECT_EQ(MemAlloc(5000), nullptr);
  EXPECT_EQ(MemAlloc(16), nullptr);
  EXPECT_EQ(MemRealloc(small, 300), nullptr);    // move to a larger class
  EXPECT_EQ(MemRealloc(small, 10), nullptr);     // move to a smaller class
  EXPECT_EQ(MemRealloc(large, 9000), nullptr);   // HeapReAlloc
  EXPECT_EQ(MemRealloc(large, 1500), nullptr);   // move to a small block
  HostFailHeapSize(true);
  EXPECT_EQ(MemRealloc(large, 1500), nullptr);
  EXPECT_TRUE(HostMessageBoxes().empty());

  HostResetMemoryFaults();
  EXPECT_TRUE(Holds(small, 100, 1));
  EXPECT_TRUE(Holds(large, 5000, 2));
  EXPECT_EQ(SmallSize(small), 128);
  EXPECT_EQ(HeapBlockSize(large), 5120u);
  EXPECT_NE(MemAlloc(128), small);  // still allocated
}

// A long random run against a shadow model: every block keeps its contents, no
// two live blocks overlap, each block is of the kind the rules give, and once
// everything is freed only one spare page per class and one empty region remain.
TEST_F(Memory, RandomRunAgainstAShadowModel) {
  ASSERT_EQ(MemInit(), 1);
  std::mt19937 random(20240611);
  std::vector<uint8_t> pattern(9000 + 256);
  for (uint8_t& b : pattern) b = uint8_t(random());

  struct Block {
    int32_t size;
    uint8_t seed;
  };
  std::map<uintptr_t, Block> live;  // by address
  std::vector<uintptr_t> order;     // live addresses, for picking one at random
  std::map<uintptr_t, size_t> where;

  auto randomSize = [&]() -> int32_t {
    unsigned kind = random() % 100;
    if (kind < 60) return int32_t(random() % 301);
    if (kind < 85) return int32_t(301 + random() % (4096 - 300));
    return int32_t(4097 + random() % (9000 - 4096));
  };
  auto classSize = [](int32_t size) {
    int32_t block = 8;
    while (block < size) block *= 2;
    return block;
  };
  auto extent = [&](uintptr_t p) -> uintptr_t {
    int32_t small = SmallSize(reinterpret_cast<void*>(p));
    return small ? uintptr_t(small) : uintptr_t(HeapBlockSize(reinterpret_cast<void*>(p)));
  };
  auto contentsHold = [&](uintptr_t p, const Block& b) {
    return std::memcmp(reinterpret_cast<void*>(p), &pattern[b.seed], size_t(b.size)) == 0;
  };
  auto add = [&](void* q, Block b) {
    uintptr_t p = reinterpret_cast<uintptr_t>(q);
    uintptr_t end = p + extent(p);
    auto next = live.lower_bound(p);
    if (next != live.end()) {
      ASSERT_LE(end, next->first) << "overlaps the next block";
    }
    if (next != live.begin()) {
      auto prev = std::prev(next);
      ASSERT_LE(prev->first + extent(prev->first), p) << "overlaps the previous block";
    }
    if (MemBlockClass(q) >= 0) {
      ASSERT_NE((p >> 12) & 0xFF, 0u) << "a block in the descriptor page";
    }
    live[p] = b;
    where[p] = order.size();
    order.push_back(p);
  };
  auto remove = [&](uintptr_t p) {
    size_t i = where[p];
    where[order.back()] = i;
    order[i] = order.back();
    order.pop_back();
    where.erase(p);
    live.erase(p);
  };

  const int kOps = 200000;
  int32_t target = 0;
  for (int op = 0; op < kOps; op++) {
    if (op % 25000 == 0) target = (op / 25000) % 2 ? 0 : int32_t(2000 + random() % 14000);
    bool grow = int32_t(order.size()) < target;
    unsigned action = random() % 100;
    if (order.empty() || (grow && action < 55)) {
      int32_t size = randomSize();
      Block b{std::max(size, 1), uint8_t(random())};
      void* q = MemAlloc(size);
      ASSERT_NE(q, nullptr);
      if (size <= 4096) ASSERT_EQ(SmallSize(q), classSize(std::max(size, 1))) << size;
      else ASSERT_EQ(HeapBlockSize(q), SIZE_T((size + 255) & ~255));
      std::memcpy(q, &pattern[b.seed], size_t(b.size));
      ASSERT_NO_FATAL_FAILURE(add(q, b));
      continue;
    }
    uintptr_t p = order[random() % order.size()];
    Block b = live[p];
    ASSERT_TRUE(contentsHold(p, b)) << "block of " << b.size << " bytes at op " << op;
    if (action < 70 || !grow) {
      if (action % 3 == 0) {
        int32_t size = randomSize();
        int32_t blockSize = SmallSize(reinterpret_cast<void*>(p));
        remove(p);
        void* q = MemRealloc(reinterpret_cast<void*>(p), std::max(size, 1));
        ASSERT_NE(q, nullptr);
        int32_t n = std::max(size, 1);
        if (blockSize) {
          bool keep = (n <= 8 && blockSize <= 8) || (blockSize / 4 < n && n <= blockSize);
          ASSERT_EQ(q == reinterpret_cast<void*>(p), keep) << blockSize << " -> " << n;
          if (!keep && n <= 4096) {
            ASSERT_EQ(SmallSize(q), classSize(n));
          }
        } else if (n > 2048) {
          ASSERT_EQ(HeapBlockSize(q), SIZE_T((n + 255) & ~255)) << n;
        } else {
          ASSERT_EQ(SmallSize(q), classSize(n)) << n;
        }
        Block moved{n, b.seed};
        int32_t kept = std::min(b.size, n);
        ASSERT_EQ(std::memcmp(q, &pattern[b.seed], size_t(kept)), 0) << "realloc lost contents";
        std::memcpy(static_cast<uint8_t*>(q) + kept, &pattern[b.seed + kept], size_t(n - kept));
        ASSERT_NO_FATAL_FAILURE(add(q, moved));
      } else {
        remove(p);
        MemFree(reinterpret_cast<void*>(p));
      }
    }
    if (op % 20000 == 19999) {
      for (auto& [address, block] : live) ASSERT_TRUE(contentsHold(address, block)) << "at op " << op;
    }
  }
  for (auto& [address, block] : live) {
    ASSERT_TRUE(contentsHold(address, block));
    MemFree(reinterpret_cast<void*>(address));
  }
  EXPECT_TRUE(HostMessageBoxes().empty());
  EXPECT_EQ(HostHeapBlockCount(MemHeapHandle()), 1u);  // only the region table

  // What stays: per class at most its spare page (all of its blocks on the free
  // list, nothing else there), and at most one region without committed pages.
  std::set<uint32_t> spareSlots;
  size_t spares = 0;
  for (int c = 0; c < 10; c++) {
    void* spare = MemSparePage(c);
    if (!spare) {
      EXPECT_EQ(MemFreeBlockCount(c), 0) << c;
      continue;
    }
    spares++;
    spareSlots.insert(SlotOf(spare));
    EXPECT_TRUE(HostIsCommitted(spare));
    EXPECT_EQ(MemFreeBlockCount(c), 4096 / MemClassBlockSize(c)) << c;
  }
  size_t reservedRegions = 0;
  for (uint32_t slot = 8; slot <= 1926; slot++) {
    if (!MemSlotMarked(slot)) continue;
    reservedRegions++;
    EXPECT_TRUE(HostIsReservationBase(SlotAddress(slot)));
    if (!spareSlots.count(slot)) {
      EXPECT_EQ(MemEmptyRegion(), SlotAddress(slot)) << slot;
    }
  }
  EXPECT_EQ(HostReservationCount(), reservedRegions);
  EXPECT_LE(reservedRegions, spareSlots.size() + 1);
  EXPECT_EQ(HostCommittedPageCount(), reservedRegions + spares);
  EXPECT_EQ(MemIdlePageCount(), int32_t(255 * reservedRegions - spares));
  EXPECT_GT(MemNextSlot(), 10u);  // the run did use several regions
}

}  // namespace
