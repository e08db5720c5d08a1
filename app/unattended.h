// What start-up does with the switches of the command line (core/switches.h):
// the log, the checks that need the mode and the installed state, and the
// unattended run of /S and /PASSIVE. The wizard's presets (/D, /COMPONENTS) are
// read where the menu page resets the choice.
#pragma once

#include <stdint.h>

#include "engine/runview.h"

// Right after the look for a running copy, with switches given: the log (the
// file /LOG names; without it, unattended, "Tovan 2.50 setup.log" in the
// temporary folder) with the command line in it, and the end of the program at
// once for a command line it cannot take (1639) or beside a running copy (1618).
void BeginSwitchedRun(bool anotherCopyRunning);

// Once the mode and the installed state are known: ends the program (1639) when
// the switches do not fit them, else takes /ALLUSERS into allUsers.
void CheckSwitches();

// Does what /S or /PASSIVE asks, with the runs the wizard uses, and ends the
// program with its exit code. view: what the runs show (nothing with /S, the
// progress page with /PASSIVE); its page switch is replaced, since the program
// ends where the wizard would show a final page. showRunPage: the page set-up
// that starts a run (/PASSIVE), or null to start the runs directly.
[[noreturn]] void RunUnattended(RunView view, void (*showRunPage)(int32_t page));
