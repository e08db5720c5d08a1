#include "wizard/diskspace.h"

#include "package/package.h"

int32_t requiredMB = 0;
int32_t freeMB = 0;

namespace {
enum { kFullPathBuffer = 1024, kMaxMB = 0x7FFFFFFF };
}

int32_t GroupMB(uint32_t sizeKB) {
  return static_cast<int32_t>((static_cast<uint64_t>(sizeKB) + 1023) / 1024);
}

int32_t PartImage(const GroupEntry& group) { return (group.selected ? 1 : 0) + (group.installed ? 2 : 0); }

int32_t ComputeRequiredMB() {
  int32_t mb = 0;
  for (int g = 0; g < kGroupCount; g++) {
    int32_t size = GroupMB(packageHeader.groups[g].sizeKB);
    if (currentGroups[g].selected) mb += size;
    if (currentGroups[g].installed) mb -= size;
  }
  requiredMB = mb;
  return mb;
}

bool SelectionChanged() {
  for (int g = 0; g < kGroupCount; g++)
    if (currentGroups[g].selected != currentGroups[g].installed) return true;
  return false;
}

Text MBText(int32_t mb) {
  Text text;
  text.SetNumber(mb);
  text += " MB";
  return text;
}

Text RequiredSpaceText(int32_t mb) { return MBText(mb > 0 ? mb : 0); }

int32_t FreeMBFromBytes(uint64_t bytes) {
  // Shifting bits 16 to 47 as a signed number would turn 2^47 bytes and more
  // (128 TiB) negative; the plain quotient agrees below that and stays positive.
  uint64_t mb = bytes >> 20;
  return mb > kMaxMB ? kMaxMB : static_cast<int32_t>(mb);
}

bool ExpandDestination() {
  destFolder.TrimLeft();
  destFolder.TrimRight();
  char full[kFullPathBuffer];
  DWORD length = GetFullPathNameA(destFolder.Data(), kFullPathBuffer, full, nullptr);
  if (length < 1 || length > kFullPathBuffer - 1) return false;
  destFolder.SetCStringN(full, static_cast<int>(length));
  return true;
}

bool ReadFreeBytes(uint64_t* bytes) {
  Text root = destFolder.Left(3);
  ULARGE_INTEGER toCaller, total, totalFree;
  if (diskFreeSpaceEx && diskFreeSpaceEx(root.Data(), &toCaller, &total, &totalFree)) {
    *bytes = totalFree.QuadPart;  // all free bytes, not only those free to this user
    return true;
  }
  DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
  if (GetDiskFreeSpaceA(root.Data(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) {
    *bytes = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector * freeClusters;
    return true;
  }
  *bytes = 0;
  return false;
}

int32_t ReadFreeMB() {
  uint64_t bytes;
  ReadFreeBytes(&bytes);
  freeMB = FreeMBFromBytes(bytes);
  return freeMB;
}
