// The uninstaller image: Uninstal.exe, the setup program shortened to its
// headers, code, resources, package header and file lists.
#pragma once

#include <stdint.h>

#include "core/platform.h"
#include "core/text.h"

const uint32_t kImageChunk = 32768;

// Writes prefix + "Uninstal.exe": the first N bytes of the open setup file (the
// streams' start rounded up to 512) with the ".setupd" section's SizeOfRawData
// and VirtualSize, SizeOfImage and Subsystem patched so that the section ends
// where the file ends, stamped with the build time. buffer holds at least
// kImageChunk bytes. Silent: a file that cannot be made is skipped, a copy that
// breaks off is deleted.
void WriteUninstallerImage(HANDLE setupFile, uint8_t* buffer, const Text& prefix);

// The file's last-write time: the package build time (held in local time).
void StampBuildTime(HANDLE file);
