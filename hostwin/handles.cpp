#include "hostwin/handles.h"

#include <set>

#include "hostwin/win_kernel.h"

namespace {
std::set<HostObject*>& Objects() {
  static std::set<HostObject*> objects;
  return objects;
}
}  // namespace

void HostRegisterObject(HostObject* object) { Objects().insert(object); }

HostObject* HostObjectOf(HANDLE handle) {
  auto it = Objects().find(static_cast<HostObject*>(handle));
  return it == Objects().end() ? nullptr : *it;
}

BOOL CloseHandle(HANDLE handle) {
  HostObject* object = HostObjectOf(handle);
  if (!object) {
    SetLastError(6);  // ERROR_INVALID_HANDLE
    return FALSE;
  }
  Objects().erase(object);
  delete object;
  return TRUE;
}
