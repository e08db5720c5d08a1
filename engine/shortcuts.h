// The shortcuts of an installation, made and checked through the shell link
// object (CLSID_ShellLink with IShellLinkA and IPersistFile).
#pragma once

#include "core/text.h"

struct Shortcut {
  Text file;  // the .lnk file's full path
  Text target;
  Text description;
  Text workingDirectory;
};

// Saves each shortcut on one link object, in order; a failing one does not stop
// the next. Nothing at all when COM or the object cannot be had.
void MakeShortcuts(const Shortcut* shortcuts, int count);

// Whether the shortcut file still points at target (compared without regard to
// case) and has exactly workingDirectory. A file that cannot be loaded or read
// does not belong.
bool ShortcutBelongs(const Text& file, const Text& target, const Text& workingDirectory);
