#include "core/accounts.h"

#include "core/optional.h"

namespace {

// A TOKEN_USER with room for the SID behind it (a SID takes at most 68 bytes).
union UserInfo {
  TOKEN_USER user;
  uint8_t bytes[sizeof(TOKEN_USER) + 80];
};

// The user SID of the process's token, inside info: its start and length; null
// when it cannot be had.
const uint8_t* TokenUserOf(HANDLE process, UserInfo* info, DWORD* length) {
  HANDLE token;
  if (!openProcessToken(process, TOKEN_QUERY, &token)) return nullptr;
  DWORD returned = 0;
  bool read = tokenInformation(token, TokenUser, info, sizeof *info, &returned) != 0;
  CloseHandle(token);
  if (!read || returned > sizeof *info) return nullptr;
  // Revision, count of sub-authorities, six bytes of authority, then the
  // sub-authorities of four bytes each; it must lie inside what was returned.
  const uint8_t* sid = static_cast<const uint8_t*>(info->user.User.Sid);
  const uint8_t* end = info->bytes + returned;
  if (sid < info->bytes || sid + 8 > end) return nullptr;
  *length = 8 + 4 * sid[1];
  return sid + *length <= end ? sid : nullptr;
}

// The process with the id, opened to read its token. Another account's process
// opens only with the debug privilege enabled, which administrators hold: it is
// enabled for that one call and then put back as it was.
HANDLE OpenForToken(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
  if (process || !lookupPrivilegeValue || !adjustTokenPrivileges) return process;
  HANDLE token;
  if (!openProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return nullptr;
  TOKEN_PRIVILEGES debug, previous;
  DWORD previousLength = 0;
  debug.PrivilegeCount = 1;
  debug.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // A privilege that the token does not hold is passed over, and the call still
  // succeeds: only ERROR_SUCCESS means that it is enabled now.
  if (lookupPrivilegeValue(nullptr, "SeDebugPrivilege", &debug.Privileges[0].Luid) &&
      adjustTokenPrivileges(token, FALSE, &debug, sizeof previous, &previous, &previousLength) &&
      GetLastError() == ERROR_SUCCESS) {
    process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    adjustTokenPrivileges(token, FALSE, &previous, 0, nullptr, nullptr);
  }
  CloseHandle(token);
  return process;
}

bool SameSid(const uint8_t* a, DWORD aLength, const uint8_t* b, DWORD bLength) {
  if (aLength != bLength) return false;
  for (DWORD i = 0; i < aLength; i++)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

bool RunsAsAnotherAccount() {
  if (!shellWindow || !openProcessToken || !tokenInformation) return false;
  HWND shell = shellWindow();
  DWORD shellProcess = 0;
  if (!shell || !GetWindowThreadProcessId(shell, &shellProcess) || shellProcess == 0) return false;

  UserInfo ownInfo, shellInfo;
  DWORD ownLength = 0, shellLength = 0;
  const uint8_t* own = TokenUserOf(GetCurrentProcess(), &ownInfo, &ownLength);
  if (!own) return false;
  HANDLE process = OpenForToken(shellProcess);
  if (!process) return false;
  const uint8_t* theirs = TokenUserOf(process, &shellInfo, &shellLength);
  CloseHandle(process);
  return theirs && !SameSid(own, ownLength, theirs, shellLength);
}

bool RunsAsLocalSystem() {
  if (!openProcessToken || !tokenInformation) return false;
  // Revision 1, one sub-authority, authority 5, sub-authority 18.
  static const uint8_t kLocalSystem[] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
  UserInfo info;
  DWORD length = 0;
  const uint8_t* sid = TokenUserOf(GetCurrentProcess(), &info, &length);
  return sid && SameSid(sid, length, kLocalSystem, sizeof kLocalSystem);
}
