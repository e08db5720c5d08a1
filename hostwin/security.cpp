// Host build: accounts, processes and tokens, as far as the program asks which
// account runs the desktop's shell. The program's own process runs as one
// account (HostSetAccount) and holds the debug privilege as administrators do,
// disabled; other processes are modelled by id and account (HostAddProcess).
//
// As on Windows, a process of another account opens only with the debug
// privilege enabled; a process of one's own account opens for querying. The
// token of an opened process can be queried; only the own token is adjusted.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "hostwin/handles.h"
#include "hostwin/host_control.h"

namespace {

const DWORD kOwnProcessId = 50;
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
const DWORD kDebugPrivilege = 20;
const char kDefaultAccount[] = "S-1-5-21-1004336348-1177238915-682003330-1001";

std::string ownAccount;
bool debugHeld = true;
bool debugEnabled = false;
std::map<DWORD, std::string> processes;  // id -> account

struct OpenedProcess : HostObject {
  std::string account;
};

struct Token : HostObject {
  std::string account;
  DWORD access = 0;
  bool own = false;
};

// "S-1-5-21-..." as the bytes of a SID: revision, count of sub-authorities,
// the 48-bit authority big-endian, the sub-authorities little-endian.
std::vector<BYTE> SidBytes(const std::string& text) {
  std::vector<unsigned long long> parts;
  size_t at = 2;  // after "S-"
  while (at <= text.size()) {
    size_t dash = text.find('-', at);
    parts.push_back(std::stoull(text.substr(at, dash == std::string::npos ? std::string::npos : dash - at)));
    if (dash == std::string::npos) break;
    at = dash + 1;
  }
  std::vector<BYTE> sid = {static_cast<BYTE>(parts[0]), static_cast<BYTE>(parts.size() - 2)};
  for (int shift = 40; shift >= 0; shift -= 8) sid.push_back(static_cast<BYTE>(parts[1] >> shift));
  for (size_t i = 2; i < parts.size(); i++)
    for (int shift = 0; shift < 32; shift += 8) sid.push_back(static_cast<BYTE>(parts[i] >> shift));
  return sid;
}

}  // namespace

// ---- test controls

void HostSetAccount(const std::string& sid) { ownAccount = sid; }
void HostSetLocalSystem(bool system) { ownAccount = system ? "S-1-5-18" : kDefaultAccount; }
void HostAddProcess(DWORD id, const std::string& sid) { processes[id] = sid; }
void HostSetDebugPrivilegeHeld(bool held) { debugHeld = held; }
bool HostDebugPrivilegeEnabled() { return debugEnabled; }

void HostResetSecurity() {
  ownAccount = kDefaultAccount;
  debugHeld = true;
  debugEnabled = false;
  processes.clear();
}

// ---- processes and tokens

HANDLE GetCurrentProcess() { return kCurrentProcess; }
DWORD GetCurrentProcessId() { return kOwnProcessId; }

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  if (ownAccount.empty()) HostResetSecurity();
  std::string account;
  if (processId == kOwnProcessId) {
    account = ownAccount;
  } else {
    auto it = processes.find(processId);
    if (it == processes.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    account = it->second;
  }
  if (account != ownAccount && !debugEnabled) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto* process = new OpenedProcess;
  process->account = account;
  HostRegisterObject(process);
  return HostHandle(process);
}

BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) {
  if (ownAccount.empty()) HostResetSecurity();
  auto* opened = dynamic_cast<OpenedProcess*>(HostObjectOf(process));
  if (process != kCurrentProcess && !opened) {
    SetLastError(6);  // ERROR_INVALID_HANDLE
    return FALSE;
  }
  bool own = process == kCurrentProcess;
  if (!own && (access & ~TOKEN_QUERY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto* t = new Token;
  t->account = own ? ownAccount : opened->account;
  t->access = access;
  t->own = own;
  HostRegisterObject(t);
  *token = HostHandle(t);
  return TRUE;
}

BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information, DWORD length,
                                PDWORD returned) {
  auto* t = dynamic_cast<Token*>(HostObjectOf(token));
  if (!t || !(t->access & TOKEN_QUERY) || kind != TokenUser) {
    SetLastError(t ? ERROR_ACCESS_DENIED : 6);
    return FALSE;
  }
  std::vector<BYTE> sid = SidBytes(t->account);
  DWORD needed = static_cast<DWORD>(sizeof(TOKEN_USER) + sid.size());
  *returned = needed;
  if (length < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* user = static_cast<TOKEN_USER*>(information);
  BYTE* bytes = static_cast<BYTE*>(information) + sizeof(TOKEN_USER);
  std::memcpy(bytes, sid.data(), sid.size());
  user->User.Sid = bytes;
  user->User.Attributes = 0;
  return TRUE;
}

BOOL WINAPI LookupPrivilegeValueA(LPCSTR, LPCSTR name, PLUID luid) {
  if (!name || std::strcmp(name, "SeDebugPrivilege") != 0) {
    SetLastError(1313);  // ERROR_NO_SUCH_PRIVILEGE
    return FALSE;
  }
  luid->LowPart = kDebugPrivilege;
  luid->HighPart = 0;
  return TRUE;
}

// Only the debug privilege is modelled. As on Windows, a privilege that the
// token does not hold is passed over and the call still succeeds, telling so
// by ERROR_NOT_ALL_ASSIGNED.
BOOL WINAPI AdjustTokenPrivileges(HANDLE token, BOOL, PTOKEN_PRIVILEGES newState, DWORD length,
                                  PTOKEN_PRIVILEGES previousState, PDWORD returned) {
  auto* t = dynamic_cast<Token*>(HostObjectOf(token));
  if (!t || !t->own || !(t->access & TOKEN_ADJUST_PRIVILEGES) || (previousState && !(t->access & TOKEN_QUERY))) {
    SetLastError(t ? ERROR_ACCESS_DENIED : 6);
    return FALSE;
  }
  if (previousState && length < sizeof(TOKEN_PRIVILEGES)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  DWORD error = 0;
  if (previousState) previousState->PrivilegeCount = 0;
  for (DWORD i = 0; i < newState->PrivilegeCount; i++) {
    const LUID_AND_ATTRIBUTES& wanted = newState->Privileges[i];
    if (wanted.Luid.LowPart != kDebugPrivilege || wanted.Luid.HighPart != 0 || !debugHeld) {
      error = ERROR_NOT_ALL_ASSIGNED;
      continue;
    }
    bool enable = (wanted.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    if (previousState && enable != debugEnabled) {
      previousState->PrivilegeCount = 1;
      previousState->Privileges[0].Luid = wanted.Luid;
      previousState->Privileges[0].Attributes = debugEnabled ? SE_PRIVILEGE_ENABLED : 0;
    }
    debugEnabled = enable;
  }
  if (returned) *returned = sizeof(TOKEN_PRIVILEGES);
  SetLastError(error);
  return TRUE;
}
