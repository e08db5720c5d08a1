// Host build only: the in-memory registry behind hostwin's advapi32 calls, for tests.
// Keys are paths under the four roots, compared without regard to case; each value
// keeps its type and its bytes exactly as written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hostwin/win32.h"

struct HostRegValue {
  DWORD type;
  std::vector<uint8_t> data;
};

// Writes a value as another program would, creating the keys on the path.
void HostRegSetValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
                     std::vector<uint8_t> data);
// A REG_SZ value holding text and its terminating zero.
void HostRegSetText(HKEY root, const std::string& path, const std::string& name, const std::string& text);
std::optional<HostRegValue> HostRegGetValue(HKEY root, const std::string& path, const std::string& name);
bool HostRegKeyExists(HKEY root, const std::string& path);
void HostRegDeleteKeyTree(HKEY root, const std::string& path);

// Faults: every RegOpenKeyExA, or every RegCreateKeyExA, fails with ERROR_ACCESS_DENIED.
void HostRegFailOpens(bool fail);
void HostRegFailCreates(bool fail);

// Key handles opened or created and not closed yet.
int HostRegOpenHandleCount();

// Every change made through the advapi32 calls, in order: "set KEY NAME=TEXT"
// (a REG_SZ value without its terminating zero), "set KEY NAME=dword:N" (a
// REG_DWORD value in decimal), "delete KEY NAME", "delete KEY".
// KEY is the key's lower-case name with its root as "HKLM" or "HKCU".
std::vector<std::string>& HostRegJournal();

// Empties the registry, closes forgotten handles and turns the faults off.
void HostResetRegistry();
