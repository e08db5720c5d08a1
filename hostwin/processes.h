// Host build: what one part of hostwin asks of another: the processes' current
// folders, for the rule that a folder in use cannot be removed (files.cpp asks,
// process.cpp knows), and whether kernel32 is Windows 95's (modules.cpp knows).
#pragma once

#include <string>

// Whether the folder (a host path) is the current folder of the caller or of a
// started process that still runs.
bool HostFolderInUse(const std::string& hostFolder);

void HostResetProcesses();

// The caller's current folder (a Windows path); empty while none is set.
const std::string& HostCurrentFolder();

// Set by HostSetWindows95Kernel.
bool HostIsWindows95Kernel();
