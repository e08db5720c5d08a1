// Host build: advapi32's registry calls over an in-memory registry.
//
// A key is named by its root and its path in lower case ("#80000002\software\..."),
// so that names compare without regard to case as on Windows. Opened keys are
// handles to small records that remember the key's name and the access asked for,
// and each call checks that access as the system does.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "hostwin/host_journal.h"
#include "hostwin/host_registry.h"

namespace {

struct KeyData {
  std::map<std::string, HostRegValue> values;  // by lower-case value name
};

struct OpenKey {
  std::string name;
  REGSAM access;
};

std::map<std::string, KeyData>& Keys() {
  static std::map<std::string, KeyData> keys;
  return keys;
}

std::set<OpenKey*>& Handles() {
  static std::set<OpenKey*> handles;
  return handles;
}

bool failOpens = false;
bool failCreates = false;
std::vector<std::string> journal;

void Journal(const std::string& change) {
  journal.push_back(change);
  HostChangeJournal().push_back(change);
}

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsRoot(HKEY key) {
  uintptr_t k = reinterpret_cast<uintptr_t>(key);
  return k >= 0x80000000u && k <= 0x80000003u;
}

OpenKey* FindHandle(HKEY key) {
  auto it = Handles().find(reinterpret_cast<OpenKey*>(key));
  return it == Handles().end() ? nullptr : *it;
}

// The name of the key below parent at subKey; false when parent is no key.
bool KeyName(HKEY parent, const char* subKey, std::string& name) {
  if (IsRoot(parent)) {
    char root[16];
    std::snprintf(root, sizeof root, "#%08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)));
    name = root;
  } else {
    OpenKey* open = FindHandle(parent);
    if (!open) return false;
    name = open->name;
  }
  // Empty components (doubled or trailing backslashes) name nothing.
  std::string component;
  for (const char* p = subKey ? subKey : "";; p++) {
    if (*p == '\\' || *p == 0) {
      if (!component.empty()) name += "\\" + Lower(component);
      component.clear();
      if (*p == 0) break;
    } else {
      component += *p;
    }
  }
  return true;
}

HKEY NewHandle(const std::string& name, REGSAM access) {
  OpenKey* open = new OpenKey{name, access};
  Handles().insert(open);
  return reinterpret_cast<HKEY>(open);
}

// Creates the key and every missing key above it; true when the key itself was new.
bool CreatePath(const std::string& name) {
  bool created = false;
  size_t at = name.find('\\');
  while (at != std::string::npos) {
    size_t next = name.find('\\', at + 1);
    std::string prefix = name.substr(0, next);
    created = Keys().emplace(prefix, KeyData{}).second;
    at = next;
  }
  return created;
}

// The key named by root and path, made as RegCreateKeyExA would.
KeyData& TestKey(HKEY root, const std::string& path) {
  std::string name;
  KeyName(root, path.c_str(), name);
  CreatePath(name);
  return Keys()[name];
}

KeyData* FindKey(HKEY root, const std::string& path) {
  std::string name;
  if (!KeyName(root, path.c_str(), name)) return nullptr;
  auto it = Keys().find(name);
  return it == Keys().end() ? nullptr : &it->second;
}

std::string ValueKey(LPCSTR valueName) { return Lower(valueName ? valueName : ""); }

std::string Shown(const std::string& name) {
  if (name.compare(0, 9, "#80000002") == 0) return "HKLM" + name.substr(9);
  if (name.compare(0, 9, "#80000001") == 0) return "HKCU" + name.substr(9);
  return name;
}

}  // namespace

// ---- test controls

void HostRegSetValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
                     std::vector<uint8_t> data) {
  TestKey(root, path).values[Lower(name)] = HostRegValue{type, std::move(data)};
}

void HostRegSetText(HKEY root, const std::string& path, const std::string& name, const std::string& text) {
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  HostRegSetValue(root, path, name, REG_SZ, std::move(data));
}

std::optional<HostRegValue> HostRegGetValue(HKEY root, const std::string& path, const std::string& name) {
  KeyData* key = FindKey(root, path);
  if (!key) return std::nullopt;
  auto it = key->values.find(Lower(name));
  if (it == key->values.end()) return std::nullopt;
  return it->second;
}

bool HostRegKeyExists(HKEY root, const std::string& path) { return FindKey(root, path) != nullptr; }

void HostRegDeleteKeyTree(HKEY root, const std::string& path) {
  std::string name;
  if (!KeyName(root, path.c_str(), name)) return;
  for (auto it = Keys().begin(); it != Keys().end();) {
    if (it->first == name || it->first.compare(0, name.size() + 1, name + "\\") == 0)
      it = Keys().erase(it);
    else
      ++it;
  }
}

void HostRegFailOpens(bool fail) { failOpens = fail; }
void HostRegFailCreates(bool fail) { failCreates = fail; }
int HostRegOpenHandleCount() { return static_cast<int>(Handles().size()); }
std::vector<std::string>& HostRegJournal() { return journal; }

void HostResetRegistry() {
  Keys().clear();
  for (OpenKey* open : Handles()) delete open;
  Handles().clear();
  failOpens = false;
  failCreates = false;
  journal.clear();
  HostChangeJournal().clear();
}

// ---- advapi32

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result) {
  if (!result) return 87;  // ERROR_INVALID_PARAMETER
  *result = nullptr;
  std::string name;
  if (!KeyName(key, subKey, name)) return 6;  // ERROR_INVALID_HANDLE
  if (failOpens) return ERROR_ACCESS_DENIED;
  if (!Keys().count(name)) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(name, desired);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM desired, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition) {
  if (!result) return 87;
  *result = nullptr;
  std::string name;
  if (!KeyName(key, subKey, name)) return 6;
  if (failCreates) return ERROR_ACCESS_DENIED;
  bool created = CreatePath(name);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(name, desired);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  OpenKey* open = FindHandle(key);
  if (!open) return 6;
  if (!(open->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  auto keyIt = Keys().find(open->name);
  if (keyIt == Keys().end()) return 1018;  // ERROR_KEY_DELETED
  auto it = keyIt->second.values.find(ValueKey(valueName));
  if (it == keyIt->second.values.end()) return ERROR_FILE_NOT_FOUND;
  const HostRegValue& value = it->second;
  DWORD size = static_cast<DWORD>(value.data.size());
  if (type) *type = value.type;
  if (data && !dataSize) return 87;
  if (!dataSize) return ERROR_SUCCESS;
  if (data) {
    if (*dataSize < size) {
      // The buffer's contents are undefined after ERROR_MORE_DATA; make them visibly so.
      std::memset(data, 0xCC, *dataSize);
      *dataSize = size;
      return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(data, value.data.data(), size);
  }
  *dataSize = size;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  OpenKey* open = FindHandle(key);
  if (!open) return 6;
  if (!(open->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  auto keyIt = Keys().find(open->name);
  if (keyIt == Keys().end()) return 1018;
  if (dataSize && !data) return 998;  // ERROR_NOACCESS
  std::vector<uint8_t> bytes(data, data + dataSize);
  std::string shown = "set " + Shown(open->name) + " " + (valueName ? valueName : "") + "=";
  if (type == REG_SZ && !bytes.empty()) shown.append(bytes.begin(), bytes.end() - 1);
  if (type == REG_DWORD && bytes.size() == 4) {
    uint32_t number;
    std::memcpy(&number, bytes.data(), 4);
    shown += "dword:" + std::to_string(number);
  }
  Journal(shown);
  keyIt->second.values[ValueKey(valueName)] = HostRegValue{type, std::move(bytes)};
  return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
  OpenKey* open = FindHandle(key);
  if (!open) return 6;
  if (!(open->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  auto keyIt = Keys().find(open->name);
  if (keyIt == Keys().end()) return 1018;
  if (!keyIt->second.values.erase(ValueKey(valueName))) return ERROR_FILE_NOT_FOUND;
  Journal("delete " + Shown(open->name) + " " + (valueName ? valueName : ""));
  return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  std::string name;
  if (!KeyName(key, subKey, name)) return 6;
  if (!subKey || !*subKey) return ERROR_ACCESS_DENIED;
  if (!Keys().count(name)) return ERROR_FILE_NOT_FOUND;
  // A key with subkeys cannot be deleted (the NT rule).
  std::string below = name + "\\";
  for (const auto& entry : Keys())
    if (entry.first.compare(0, below.size(), below) == 0) return ERROR_ACCESS_DENIED;
  Keys().erase(name);
  Journal("delete " + Shown(name));
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (IsRoot(key)) return ERROR_SUCCESS;
  OpenKey* open = FindHandle(key);
  if (!open) return 6;
  Handles().erase(open);
  delete open;
  return ERROR_SUCCESS;
}
