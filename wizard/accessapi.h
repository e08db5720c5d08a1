// Windows build only: the system's accessibility calls, none of them imported.
// OLEACC.DLL is no KnownDLL, so it is loaded by its full path in the system
// folder, and only when a client first asks a window for its object: a user
// without assistive technology loads nothing new. BSTRs come from OLEAUT32, a
// KnownDLL, loaded the same way. COM is started on the window's thread then,
// since the answer is marshalled. NotifyWinEvent is taken from USER32 by name:
// Windows 95 lacks it.
#pragma once

#include "core/platform.h"
#include "core/text.h"

#include <oleacc.h>

struct AccessApi {
  LRESULT(WINAPI* lresultFromObject)(REFIID id, WPARAM wParam, LPUNKNOWN object);
  HRESULT(WINAPI* createStdAccessibleObject)(HWND window, LONG objectId, REFIID id, void** object);
  HRESULT(WINAPI* accessibleObjectFromWindow)(HWND window, DWORD objectId, REFIID id, void** object);
  BSTR(WINAPI* sysAllocStringLen)(const OLECHAR* text, UINT length);
};

// The calls, loaded and COM started at the first use; null when the system
// lacks any of them (then every later call gives null at once).
const AccessApi* LoadAccessApi();

// A BSTR of a text of the program (code page 1250); null when the text is empty
// or no memory is left.
BSTR MakeBstr(const AccessApi* api, const Text& text);

// NotifyWinEvent where the system has it.
void NotifyAccessEvent(DWORD event, HWND window, LONG objectId, LONG childId);
