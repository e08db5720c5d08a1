// Host build: processes, modules, version, language, strings and resources.
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "hostwin/codepage.h"
#include "hostwin/handles.h"
#include "hostwin/host_control.h"
#include "hostwin/processes.h"

namespace {

std::function<void(unsigned)>& ExitHook() {
  static std::function<void(unsigned)> hook;
  return hook;
}

thread_local DWORD lastError = 0;
UINT errorMode = 0;
LANGID userLang = 0x0409;
std::string moduleFileName = "C:\\Setup\\Setup.exe";
DWORD ticks = 1000000;
DWORD tickStep = 1000;
std::function<void(DWORD)> sleepHook;

// Resources: keyed by id and by type (a number, or an upper-cased name).
struct ResourceKey {
  int id;
  std::string type;
  bool operator<(const ResourceKey& o) const { return id != o.id ? id < o.id : type < o.type; }
};
struct Resource {
  std::vector<uint8_t> bytes;
};
std::map<ResourceKey, Resource>& Resources() {
  static std::map<ResourceKey, Resource> resources;
  return resources;
}

std::string TypeKey(LPCSTR type) {
  if (IS_INTRESOURCE(type)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(type));
  std::string name(type);
  for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

// ---- test controls

void HostSetExitHook(std::function<void(unsigned)> hook) { ExitHook() = std::move(hook); }

void HostRegisterResource(int id, LPCSTR type, std::vector<uint8_t> bytes) {
  Resources()[{id, TypeKey(type)}] = Resource{std::move(bytes)};
}

bool HostRegisterResourceFile(int id, LPCSTR type, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  HostRegisterResource(id, type, std::move(bytes));
  return true;
}

void HostClearResources() { Resources().clear(); }

void HostSetModuleFileName(const std::string& path) { moduleFileName = path; }

void HostSetUserLangID(LANGID lang) { userLang = lang; }

void HostSetTicks(DWORD now, DWORD step) {
  ticks = now;
  tickStep = step;
}

void HostAdvanceTicks(DWORD ms) { ticks += ms; }

void HostSetSleepHook(std::function<void(DWORD)> hook) { sleepHook = std::move(hook); }

void HostResetKernel() {
  ExitHook() = nullptr;
  errorMode = 0;
  userLang = 0x0409;
  HostSetAnsiCodePage(1250);
  moduleFileName = "C:\\Setup\\Setup.exe";
  HostResetProcesses();
  ticks = 1000000;
  tickStep = 1000;
  sleepHook = nullptr;
  HostClearResources();
}

// ---- processes and modules

void ExitProcess(UINT exitCode) {
  if (ExitHook()) ExitHook()(exitCode);
  throw HostExit{exitCode};
}


DWORD GetModuleFileNameA(HMODULE, LPSTR fileName, DWORD size) {
  if (moduleFileName.empty() || size == 0) {
    lastError = 2;
    return 0;
  }
  DWORD n = static_cast<DWORD>(moduleFileName.size());
  if (n >= size) n = size - 1;
  std::memcpy(fileName, moduleFileName.data(), n);
  fileName[n] = 0;
  return n;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) return FALSE;
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  info->szCSDVersion[0] = 0;
  return TRUE;
}

UINT SetErrorMode(UINT mode) {
  UINT previous = errorMode;
  errorMode = mode;
  return previous;
}

LANGID GetUserDefaultLangID() { return userLang; }
DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }
void Sleep(DWORD milliseconds) {
  if (sleepHook)
    sleepHook(milliseconds);
  else
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
}

DWORD GetTickCount() {
  DWORD now = ticks;
  ticks += tickStep;
  return now;
}

// ---- strings (the ANSI code page)

int lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// Upper case in the ANSI code page; in a double-byte code page only single-byte
// letters change and both bytes of a double-byte character stay.
LPSTR CharUpperA(LPSTR s) {
  UINT codePage = HostAnsiCodePage();
  auto upper = [codePage](unsigned char c) -> unsigned char {
    if (codePage == 1250) return kCp1250Upper[c];
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
  };
  // A pointer whose high word is zero carries a single character.
  if ((reinterpret_cast<uintptr_t>(s) >> 16) == 0) {
    uintptr_t c = reinterpret_cast<uintptr_t>(s) & 0xff;
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(upper(static_cast<unsigned char>(c))));
  }
  for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p; p++) {
    if (HostIsLeadByte(codePage, *p) && p[1]) {
      p++;
      continue;
    }
    *p = upper(*p);
  }
  return s;
}

BOOL IsDBCSLeadByte(BYTE testChar) { return HostIsLeadByte(HostAnsiCodePage(), testChar); }

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR multiByte, int count, LPWSTR wide, int wideCount) {
  if (codePage == CP_ACP) codePage = HostAnsiCodePage();
  if (!multiByte || count == 0 || wideCount < 0 || !HostKnowsCodePage(codePage)) {
    lastError = 87;  // ERROR_INVALID_PARAMETER
    return 0;
  }
  if (count < 0) count = static_cast<int>(std::strlen(multiByte)) + 1;
  // A double-byte character is one unit: the count is not the byte count.
  std::vector<uint16_t> units = HostToUtf16(codePage, multiByte, static_cast<size_t>(count));
  int n = static_cast<int>(units.size());
  if (wideCount == 0) return n;
  if (wideCount < n) {
    lastError = 122;  // ERROR_INSUFFICIENT_BUFFER
    return 0;
  }
  for (int i = 0; i < n; i++) wide[i] = units[static_cast<size_t>(i)];
  // The system writes nothing behind the converted units; what the buffer held
  // there stays, so make it visibly not text.
  for (int i = n; i < wideCount; i++) wide[i] = 0xFFFD;
  return n;
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // Rounds half away from zero, as the system does.
  int64_t product = static_cast<int64_t>(number) * numerator;
  bool negative = (product < 0) != (denominator < 0);
  int64_t p = product < 0 ? -product : product;
  int64_t d = denominator < 0 ? -static_cast<int64_t>(denominator) : denominator;
  int64_t result = (p + d / 2) / d;
  if (negative) result = -result;
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int>(result);
}

// ---- resources

HRSRC FindResourceA(HMODULE, LPCSTR name, LPCSTR type) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  auto it = Resources().find({static_cast<int>(reinterpret_cast<uintptr_t>(name)), TypeKey(type)});
  if (it == Resources().end()) {
    lastError = 1813;  // ERROR_RESOURCE_TYPE_NOT_FOUND
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(&it->second);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? static_cast<DWORD>(reinterpret_cast<Resource*>(resource)->bytes.size()) : 0;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) return nullptr;
  Resource* r = reinterpret_cast<Resource*>(resource);
  return r->bytes.empty() ? nullptr : static_cast<HGLOBAL>(r->bytes.data());
}

LPVOID LockResource(HGLOBAL data) { return data; }
