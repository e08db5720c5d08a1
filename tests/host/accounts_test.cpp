// Another account's profile: a standard user starts the program, an
// administrator types a password, and the program runs as the administrator.
// Start-up tells that from the token user of the shell window's process.
#include <gtest/gtest.h>

#include "core/accounts.h"
#include "core/optional.h"
#include "hostwin/host_control.h"
#include "tests/host/support/program_state.h"

namespace {

const char kAdministrator[] = "S-1-5-21-1004336348-1177238915-682003330-500";
const char kTeacher[] = "S-1-5-21-1004336348-1177238915-682003330-1003";

class Accounts : public ProgramTest {};

TEST_F(Accounts, TheProgramRunsAsAnotherAccountThanTheShellsOwner) {
  struct Case {
    const char* what;
    const char* shellOwner;  // null: no shell runs
    bool debugHeld;
    bool debugEnabledBefore;
    bool windows95;
    bool another;
  } cases[] = {
      {"no shell runs", nullptr, true, false, false, false},
      {"the same account (elevated by consent)", kAdministrator, true, false, false, false},
      {"another account (over the shoulder)", kTeacher, true, false, false, true},
      {"another account, the debug privilege already enabled", kTeacher, true, true, false, true},
      {"another account, but the shell cannot be opened", kTeacher, false, false, false, false},
      {"Windows 95: no accounts", kTeacher, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramState();
    HostSetAccount(kAdministrator);
    HostSetDebugPrivilegeHeld(c.debugHeld);
    HostSetWindows95Kernel(c.windows95);
    LoadOptionalCalls();
    if (c.debugEnabledBefore) {
      // Something enabled it before; it is to stay so.
      HANDLE token;
      ASSERT_TRUE(openProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token));
      TOKEN_PRIVILEGES debug = {1, {{{20, 0}, SE_PRIVILEGE_ENABLED}}};
      ASSERT_TRUE(adjustTokenPrivileges(token, FALSE, &debug, 0, nullptr, nullptr));
      CloseHandle(token);
      ASSERT_TRUE(HostDebugPrivilegeEnabled());
    }
    if (c.shellOwner) {
      HWND shell = HostCreateWindow("Progman", "Program Manager");
      HostAddProcess(4711, c.shellOwner);
      HostSetWindowProcess(shell, 4711);
      HostSetShellWindow(shell);
    }

    EXPECT_EQ(RunsAsAnotherAccount(), c.another);
    EXPECT_EQ(HostDebugPrivilegeEnabled(), c.debugEnabledBefore) << "the debug privilege is put back as it was";
  }
}

}  // namespace
