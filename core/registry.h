// Registry access: the keys the program uses and the four operations through which
// it reads and writes them. None of them reports a failure: a read that cannot be
// done gives the empty text, a write or delete that cannot be done changes nothing.
//
// The product key, version key, uninstall list key and uninstall entry are global
// texts of the application state (core/appstate.h), all under HKEY_LOCAL_MACHINE.
#pragma once

#include "core/text.h"

// Read-only keys. The system version key is under HKEY_LOCAL_MACHINE (its
// "ProgramFilesDir" gives the default destination), the shell folders key under
// HKEY_CURRENT_USER for the user's folders and under HKEY_LOCAL_MACHINE for the
// common ones.
extern const char kSystemVersionKey[];  // "SOFTWARE\Microsoft\Windows\CurrentVersion"
extern const char kShellFoldersKey[];   // "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"

// Size of the buffer a value is read into; longer values read as empty.
enum { kRegTextBufferSize = 300 };

// A REG_SZ value of the key under HKEY_LOCAL_MACHINE, cut at its first zero byte and
// trimmed at both ends; empty when the key or value is missing, the value is of
// another type or does not fit the buffer.
Text ReadRegText(const Text& keyPath, const Text& valueName);

// The same, for a value of the shell folders key under HKEY_CURRENT_USER; with
// allUsers set, the common folder of the same key under HKEY_LOCAL_MACHINE
// instead: "Common Programs", "Common Desktop" and "Common Documents" for
// "Programs", "Desktop" and "Personal".
Text ReadShellFolder(const Text& valueName);

// The same, for any key under HKEY_LOCAL_MACHINE given as a C string.
Text ReadRegTextAt(const char* keyPath, const char* valueName);

// Writes text as REG_SZ with its terminating zero, creating the missing keys on the
// path under HKEY_LOCAL_MACHINE.
void WriteRegText(const Text& keyPath, const Text& valueName, const Text& text);

// Writes a REG_DWORD value, creating the missing keys on the path under HKEY_LOCAL_MACHINE.
void WriteRegDword(const Text& keyPath, const Text& valueName, uint32_t value);

// Deletes the value from the key under HKEY_LOCAL_MACHINE; creates nothing.
void DeleteRegValue(const Text& keyPath, const Text& valueName);
