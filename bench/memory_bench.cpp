// The memory manager against the C library's malloc, free and realloc on a
// workload like the setup program's: text-string-sized blocks (8 to 300 bytes)
// allocated, freed and resized, and a few large blocks. Both run the same
// pre-generated sequence of one million operations; each side's best of five
// runs counts. Prints operations per second of both and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/memory.h"

namespace {

enum class Kind : uint8_t { Alloc, Free, Realloc };

struct Op {
  Kind kind;
  uint16_t slot;
  int32_t size;
};

constexpr int kOps = 1000000;
constexpr int kSlots = 4096;
constexpr int kRuns = 5;

volatile unsigned checksum;  // keeps the reads of freed blocks' first bytes alive

int32_t RandomSize(std::mt19937& random) {
  if (random() % 1000 < 5) return int32_t(4097 + random() % 60000);  // a few large blocks
  return int32_t(8 + random() % 293);
}

std::vector<Op> MakeOps() {
  std::mt19937 random(12345);
  std::vector<bool> used(kSlots);
  std::vector<Op> ops;
  ops.reserve(kOps + kSlots);
  while (int(ops.size()) < kOps) {
    uint16_t slot = uint16_t(random() % kSlots);
    if (!used[slot]) {
      ops.push_back({Kind::Alloc, slot, RandomSize(random)});
      used[slot] = true;
    } else if (random() % 2) {
      ops.push_back({Kind::Free, slot, 0});
      used[slot] = false;
    } else {
      ops.push_back({Kind::Realloc, slot, RandomSize(random)});
    }
  }
  for (int slot = 0; slot < kSlots; slot++)
    if (used[slot]) ops.push_back({Kind::Free, uint16_t(slot), 0});
  return ops;
}

// Writes what a text string would: its first bytes and its terminating zero.
inline void Touch(void* p, int32_t size) {
  std::memset(p, 'a', 8);
  static_cast<char*>(p)[size - 1] = 0;
}

struct OwnManager {
  static void* Alloc(int32_t size) { return MemAlloc(size); }
  static void Free(void* p) { MemFree(p); }
  static void* Realloc(void* p, int32_t size) { return MemRealloc(p, size); }
};

struct LibraryHeap {
  static void* Alloc(int32_t size) { return std::malloc(size_t(size)); }
  static void Free(void* p) { std::free(p); }
  static void* Realloc(void* p, int32_t size) { return std::realloc(p, size_t(size)); }
};

template <typename Allocator>
double Run(const std::vector<Op>& ops, unsigned& sink) {
  std::vector<void*> slots(kSlots);
  auto start = std::chrono::steady_clock::now();
  for (const Op& op : ops) {
    void*& p = slots[op.slot];
    switch (op.kind) {
      case Kind::Alloc:
        p = Allocator::Alloc(op.size);
        Touch(p, op.size);
        break;
      case Kind::Free:
        sink += static_cast<unsigned char*>(p)[0];
        Allocator::Free(p);
        p = nullptr;
        break;
      case Kind::Realloc:
        p = Allocator::Realloc(p, op.size);
        Touch(p, op.size);
        break;
    }
  }
  std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  return seconds.count();
}

}  // namespace

int main() {
  if (!MemInit()) {
    std::fprintf(stderr, "MemInit failed\n");
    return 1;
  }
  std::vector<Op> ops = MakeOps();
  unsigned sink = 0;
  double ownBest = 1e9, libraryBest = 1e9;
  for (int run = 0; run < kRuns; run++) {
    ownBest = std::min(ownBest, Run<OwnManager>(ops, sink));
    libraryBest = std::min(libraryBest, Run<LibraryHeap>(ops, sink));
  }
  double own = double(ops.size()) / ownBest;
  double library = double(ops.size()) / libraryBest;
  std::printf("operations per run:     %zu (best of %d runs)\n", ops.size(), kRuns);
  std::printf("memory manager:         %.1f M ops/s\n", own / 1e6);
  std::printf("glibc malloc/free:      %.1f M ops/s\n", library / 1e6);
  std::printf("ratio (ours / glibc):   %.2f\n", own / library);
  checksum = sink;
  return 0;
}
