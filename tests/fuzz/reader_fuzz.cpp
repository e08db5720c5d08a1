// Fuzz target: the package reader on arbitrary program files.
//
// Each input is written to a file that ReadPackage reads as the program's own
// file. Every allocation of the memory manager comes from the heap here (its
// page commits are made to fail), so AddressSanitizer sees the exact bounds of
// the 8192-byte head buffer and of every list buffer. A list length the heap
// cannot supply ends the program with the out-of-memory box, as it would on
// Windows; the harness catches that exit and starts the memory manager afresh.
//
// After a successful read the harness checks what the runs rely on: the stored
// checksum is the sum over header bytes 8-159 and the lists, every list holds
// exactly fileCount entries with safe names, and the streams begin behind the
// ninth list.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "core/appstate.h"
#include "core/memory.h"
#include "core/memory_internal.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "hostwin/host_memory.h"
#include "package/package.h"

extern "C" const char* __asan_default_options() {
  // Allocations above 64 MB fail (as a heap that cannot supply them) instead of
  // being reported by the fuzzer as excessive.
  return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

namespace {

std::string filePath;

void Check(bool condition) {
  if (!condition) std::abort();
}

void StartMemoryManager() {
  HostFailCommits(false);
  MemResetForTests();
  Check(MemInit() != 0);
  HostFailCommits(true);  // no pages for the size classes: every block from the heap
}

// The out-of-memory exit destroyed the heap: forget what lived in it.
void RecoverFromExit() {
  HostCloseAllFiles();
  for (int g = 0; g < kGroupCount; g++) currentGroups[g].fileList.Clear();
  new (&ownPath) Text();
  HostMessageBoxes().clear();
  StartMemoryManager();
}

uint32_t Sum(uint32_t sum, const uint8_t* p, uint32_t n) {
  for (uint32_t i = 0; i < n; i++) {
    sum += p[i];
    sum = (sum << 1) | (sum >> 31);
  }
  return sum;
}

void CheckSuccessfulRead() {
  const uint8_t* header = reinterpret_cast<const uint8_t*>(&packageHeader);
  uint32_t sum = Sum(0, header + 8, 152);
  int64_t end = static_cast<int64_t>(packageLocation.packageOffset) + kPackageHeaderSize;
  for (int g = 0; g < kGroupCount; g++) {
    const GroupRecord& group = packageHeader.groups[g];
    const ByteBuffer& list = currentGroups[g].fileList;
    Check(static_cast<uint32_t>(list.size) == group.listLength && list.end == list.start + list.size);
    const uint8_t* p = list.start;
    for (uint32_t i = 0; i < group.fileCount; i++) {
      Check(list.end - p >= kFileEntryHeadSize);
      FileEntry entry;
      const uint8_t* next = TakeFileEntry(p, &entry);
      Check(next <= list.end);
      Check(IsSafeRelativeName(entry.name, entry.nameLength));
      p = next;
    }
    Check(p == list.end);
    sum = Sum(sum, list.start, group.listLength);
    end += group.listLength;
  }
  Check(sum == packageHeader.checksum);
  Check(packageLocation.streamsOffset == end);
  Check(packageLocation.packageRawSize >= 10);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A file in memory where there is one: the input is written anew for every run.
  filePath = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/reader_fuzz.") +
             std::to_string(getpid()) + ".exe";
  std::atexit([] { unlink(filePath.c_str()); });
  StartMemoryManager();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(filePath.c_str(), "wb");
  Check(file != nullptr);
  Check(std::fwrite(data, 1, size, file) == size);
  std::fclose(file);
  try {
    ownPath = Text::FromCString(filePath.c_str());
    if (ReadPackage()) CheckSuccessfulRead();
    Check(HostOpenFileCount() == 0);
  } catch (const HostExit&) {
    Check(HostMessageBoxes().size() == 1 && HostMessageBoxes()[0].text == "Insufficient memory, terminating.");
    RecoverFromExit();
  }
  return 0;
}
