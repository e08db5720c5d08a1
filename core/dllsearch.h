// Where the program's DLLs come from. A setup program is started from a
// downloads folder; a DLL planted there under the name of one that the program or
// a system DLL loads would be taken before the system's copy, into an elevated
// process. So the program imports only KnownDLLs (which always come from the
// system folder), loads the common controls by their full path, and restricts
// every later search to the system folder.
#pragma once

#include "core/platform.h"

// A function of module by name, as the type the caller knows it by; null when
// the module lacks it (GetProcAddress gives a generic pointer).
template <typename Proc>
Proc ProcAddress(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Start-up's very first step: later loads by name, the system DLLs' own
// included, search the system folder only (SetDefaultDllDirectories). Systems
// without that call at least lose the current folder from the search
// (SetDllDirectoryA("")). Both are taken with GetProcAddress: older systems lack them.
void RestrictDllSearch();

// Loads a DLL of the system folder by its full path (the folder from
// GetSystemDirectoryA, then fileName); null when the path does not fit MAX_PATH or
// the library cannot be loaded.
HMODULE LoadSystemLibrary(const char* fileName);

// The two calls of the common controls that start-up makes.
typedef void(WINAPI* InitCommonControlsProc)();
typedef HIMAGELIST(WINAPI* ImageListLoadImageProc)(HINSTANCE instance, LPCSTR bitmap, int width, int grow,
                                                   COLORREF mask, UINT type, UINT flags);
struct CommonControls {
  InitCommonControlsProc initCommonControls;
  ImageListLoadImageProc imageListLoadImage;
};

// Loads COMCTL32.DLL from the system folder by its full path and takes both
// calls; false when the library or either call is missing.
bool LoadCommonControls(CommonControls* controls);
