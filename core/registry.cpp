#include "core/registry.h"

#include "core/appstate.h"

const char kSystemVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

namespace {

Text ReadValue(HKEY root, const char* keyPath, const char* valueName) {
  Text result;
  HKEY key;
  if (RegOpenKeyExA(root, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return result;
  char buffer[kRegTextBufferSize];
  DWORD type = REG_NONE;
  DWORD size = sizeof buffer;
  if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
      type == REG_SZ && size >= 1 && size <= sizeof buffer) {
    // The size normally counts a terminating zero, but a value written by another
    // program may lack it: take the bytes up to the first zero, or all of them.
    int length = 0;
    while (length < static_cast<int>(size) && buffer[length] != 0) length++;
    result = Text::FromCStringN(buffer, length);
    result.TrimLeft();
    result.TrimRight();
  }
  RegCloseKey(key);
  return result;
}

}  // namespace

Text ReadRegText(const Text& keyPath, const Text& valueName) {
  return ReadValue(HKEY_LOCAL_MACHINE, keyPath.Data(), valueName.Data());
}

Text ReadShellFolder(const Text& valueName) {
  if (allUsers) {
    // The machine's shell folders name the common ones; a folder without a
    // common form reads as empty there, as a missing value does.
    const char* common = valueName == "Programs"   ? "Common Programs"
                         : valueName == "Desktop"  ? "Common Desktop"
                         : valueName == "Personal" ? "Common Documents"
                                                   : "";
    return ReadValue(HKEY_LOCAL_MACHINE, kShellFoldersKey, common);
  }
  return ReadValue(HKEY_CURRENT_USER, kShellFoldersKey, valueName.Data());
}

Text ReadRegTextAt(const char* keyPath, const char* valueName) {
  return ReadValue(HKEY_LOCAL_MACHINE, keyPath, valueName);
}

namespace {

void WriteValue(const Text& keyPath, const Text& valueName, DWORD type, const void* data, DWORD size) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.Data(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, valueName.Data(), 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

}  // namespace

void WriteRegText(const Text& keyPath, const Text& valueName, const Text& text) {
  WriteValue(keyPath, valueName, REG_SZ, text.Data(), static_cast<DWORD>(text.Length() + 1));
}

void WriteRegDword(const Text& keyPath, const Text& valueName, uint32_t value) {
  DWORD data = value;
  WriteValue(keyPath, valueName, REG_DWORD, &data, sizeof data);
}

void DeleteRegValue(const Text& keyPath, const Text& valueName) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.Data(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, valueName.Data());
  RegCloseKey(key);
}
