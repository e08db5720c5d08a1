// Host build only: the recorded shell link object behind hostwin's COM calls.
//
// Every COM call and every method called on a shell link object is recorded in
// order. Save writes a small text file at the shortcut's path (so that the file
// system holds the shortcuts, and deleting them works as on Windows); Load reads
// such a file back. Tests make "existing shortcuts" with HostWriteShortcut.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hostwin/win32.h"

struct HostShellCall {
  std::string call;  // "CoInitialize", "CoCreateInstance", "QueryInterface", "SetPath", "Save", ...
  std::string text;  // the text argument (code page 1250), or the GUID of a creation or query
  long number = 0;   // the numeric argument (Save: fRemember; Load: the mode; Get...: the size)
};
std::vector<HostShellCall>& HostShellCalls();

// Only the calls named call, in order.
std::vector<HostShellCall> HostShellCallsOf(const std::string& call);

struct HostShortcut {
  std::string target;
  std::string workingDirectory;
  std::string description;
};
void HostWriteShortcut(const char* windowsPath, const HostShortcut& shortcut);
// What a shortcut file holds; nothing when the file is missing or not a shortcut.
std::optional<HostShortcut> HostReadShortcut(const char* windowsPath);

// Faults and state.
struct HostShellControl {
  HRESULT coInitializeResult = S_OK;  // what a first CoInitialize returns (a second one: S_FALSE)
  bool failCreateInstance = false;
  bool failQueryInterface = false;
  bool failSave = false;
};
HostShellControl& HostShell();
int HostComInitCount();      // successful CoInitialize calls not yet balanced by CoUninitialize
int HostShellObjectCount();  // link objects alive (references not yet released)

std::string HostGuidText(const GUID& guid);  // "{00021401-0000-0000-C000-000000000046}"

void HostResetShell();
