// The folders of the installation: those on the paths of the listed files. One
// rule decides which of them the runs may work through and which may go.
//
// A folder below the destination can be a junction or a symbolic link (a
// reparse point). Where users can write to the destination, an ordinary program
// may have planted one there to make the elevated program write or delete
// somewhere else. So nothing is written, deleted or removed through one, and no
// such link is removed: what lies behind it is not the installation's. The
// destination folder itself may be a link; that is the user's choice, and the
// runs work through it.
#pragma once

#include "core/paths.h"
#include "core/text.h"
#include "package/package.h"

// The separator that ends a folder of the entry's name: the first one from
// position from (the start of a character) on, or -1 when there is none; by the
// one separator rule (core/paths.h).
inline int NextFolderEnd(const FileEntry& entry, int from) { return NextSeparator(entry.name, entry.nameLength, from); }

// Where the part of the entry's name that holds its first depth folders ends (at
// the separator behind them), or -1 when the name has fewer folders.
int FolderEnd(const FileEntry& entry, int depth);
int FolderDepth(const FileEntry& entry);

// A run starts: nothing is known of the folders yet. A run keeps one prefix
// (the destination folder with its backslash) from here on.
void ForgetListedFolders();

// Whether a folder of the entry's path below prefix is a reparse point or lies
// behind one. What a folder was found to be is kept for the run, so each folder
// is looked at about once, not once per file; a folder that does not exist yet
// is looked at again.
bool BehindLink(const Text& prefix, const FileEntry& entry);

// Removes the folder of the entry's name up to end (a FolderEnd) when it is
// empty, exists as a plain folder and has only plain folders above it; true
// when it went.
bool RemoveListedFolder(const Text& prefix, const FileEntry& entry, int end);
