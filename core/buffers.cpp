#include "core/buffers.h"

#include "core/appstate.h"
#include "core/memory.h"

bool ByteBuffer::InRange(const void* p, int32_t n) const {
  uintptr_t first = reinterpret_cast<uintptr_t>(p);
  uintptr_t last = first + static_cast<uint32_t>(n) - 1;
  uintptr_t from = reinterpret_cast<uintptr_t>(start);
  uintptr_t to = reinterpret_cast<uintptr_t>(end);
  return static_cast<uint32_t>(n) <= static_cast<uint32_t>(size) && first >= from && first < to &&
         last >= from && last < to;
}

bool ResourceBuffer::LoadResourceData(int id, LPCSTR type) {
  HRSRC resource = FindResourceA(instance, MAKEINTRESOURCEA(id), type);
  if (!resource) return false;
  size = static_cast<int32_t>(SizeofResource(instance, resource));
  if (size > 0) {
    HGLOBAL data = LoadResource(instance, resource);
    void* locked = data ? LockResource(data) : nullptr;
    if (locked) {
      start = static_cast<uint8_t*>(locked);
      end = start + size;
      isCopy = false;
      return true;
    }
  }
  size = 0;
  end = start;
  return false;
}

bool ResourceBuffer::LoadResourceCopy(int id, LPCSTR type) {
  if (!LoadResourceData(id, type)) return false;
  uint8_t* copy = static_cast<uint8_t*>(MemAlloc(size));
  if (!copy) return false;
  for (int32_t i = 0; i < size; i++) copy[i] = start[i];
  start = copy;
  end = copy + size;
  isCopy = true;
  return true;
}

void ResourceBuffer::Release() {
  if (isCopy) MemFree(start);
  isCopy = false;
  Clear();
}
