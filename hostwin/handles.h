// Host build: kernel objects behind HANDLE values (files, finds, processes).
#pragma once

#include "hostwin/win_types.h"

struct HostObject {
  virtual ~HostObject() = default;
};

inline HANDLE HostHandle(HostObject* object) { return static_cast<HANDLE>(object); }

// The object behind a handle, or null when the handle is not one of ours.
HostObject* HostObjectOf(HANDLE handle);
void HostRegisterObject(HostObject* object);
