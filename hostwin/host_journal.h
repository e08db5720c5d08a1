// Host build only: the registry's and the file system's changes in one order, so
// that a test can tell which step of a run came first.
#pragma once

#include <string>
#include <vector>

// Every registry change as HostRegJournal shows it, and every file or folder the
// program removed: "delete file PATH", "remove folder PATH", with the Windows path
// as the program passed it. Emptied by HostResetRegistry and HostResetFiles.
std::vector<std::string>& HostChangeJournal();
