// Start-up, modes and the message pump: the decisions of start-up that need no
// window, kept as plain functions, and the operations other parts call.
// The Windows entry point (core/entry.cpp) runs the steps in order.
#pragma once

#include "core/platform.h"
#include "core/text.h"

// Czech for the primary languages Czech (5), Polish (21) and Slovak (27), taken from
// the low byte of the system's language id: 1 for Czech, 0 for English.
int32_t LanguageFromSystem(LANGID language);

// The stored "SetupLang" value: "5", "21" or "27" chooses Czech, "7", "9" or "12"
// English; anything else keeps the current choice.
int32_t LanguageFromSetting(const Text& setting, int32_t current);

// The stored choice ("SetupLang" of the version key) over czech as it stands,
// and the command line's (/LANG) over both.
void ReadLanguageSetting();

// Whether a window of the setup program's class or of the installed application's
// main frame class exists (EnumWindows over the top-level windows).
bool AnotherCopyRunning();

// The installed state from the version key: destFolder, freshInstall and the group
// flags of both tables; an installation found is remembered as "LastPath" in the
// product key. Without one destFolder becomes DefaultDestination().
void ReadInstalledState();

// The version key's value that tells whether group g is installed: "Group<g>".
Text GroupValueName(int g);

// The system's program folder, ending in a backslash, followed by "Tovan".
Text DefaultDestination();

// The destination a first installation starts with: the command line's (/D), else
// DefaultDestination().
Text OfferedDestination();

// ownPath: the program's own file, or "Setup.exe" when that cannot be had.
void FindOwnPath();

// Whether the program file's name is one of the uninstaller names.
bool IsUninstallerName(const Text& path);

// The page start-up shows first, from uninstallMode and freshInstall; a
// language given on the command line skips the language page.
int32_t FirstPage();


// Every message taken from the queue passes the message filter first (the
// wizard's key and click rules); true means consumed. The top layer supplies it.
typedef bool (*MessageFilterProc)(MSG* message);
void SetMessageFilter(MessageFilterProc filter);
bool FilterMessage(MSG* message);

// Handles every waiting message and returns; the long runs call it between files.
// A quit message is taken and dropped like any other.
void PumpMessages();
