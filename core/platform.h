// The one header that decides the platform.
// Windows build: the system's own headers. Host build: our small implementation of
// the Win32 subset that the platform-neutral code calls (hostwin/).
#pragma once

#include <stdint.h>
#include <stddef.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
// A system error code (Vista on) that MinGW's headers lack.
#ifndef ERROR_STOPPED_ON_SYMLINK
#define ERROR_STOPPED_ON_SYMLINK 681L
#endif
#else
#include "hostwin/win32.h"
#endif
