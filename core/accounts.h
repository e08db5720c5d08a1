// Which account the program runs as, against the account of the person at the
// screen.
#pragma once

// Whether the program runs under another account than the one whose desktop
// shell runs: a standard user started it, and Windows asked for an
// administrator's name and password to run it elevated. The per-user shell
// folders are then the administrator's, a profile the person at the screen
// never sees. The account at the screen is the user of the token of the
// process that owns the shell window. False when no shell runs, the accounts
// are the same, or the system cannot tell (Windows 95 has no accounts).
bool RunsAsAnotherAccount();

// Whether the process runs as LocalSystem (S-1-5-18), whose own profile no
// person sees: then shortcuts and the user folder go to the common folders.
bool RunsAsLocalSystem();
