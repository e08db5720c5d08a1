#include "wizard/accessapi.h"

#include "core/dllsearch.h"
#include "core/platform_shell.h"

namespace {

enum { kProgramCodePage = 1250 };  // the program's own texts, whatever the system's code page

AccessApi api;
int apiLoaded = 0;  // 0 not tried yet, 1 loaded, -1 missing

bool LoadCalls() {
  HMODULE oleacc = LoadSystemLibrary("OLEACC.DLL");
  HMODULE oleaut = LoadSystemLibrary("OLEAUT32.DLL");
  if (!oleacc || !oleaut) return false;
  api.lresultFromObject = ProcAddress<decltype(api.lresultFromObject)>(oleacc, "LresultFromObject");
  api.createStdAccessibleObject =
      ProcAddress<decltype(api.createStdAccessibleObject)>(oleacc, "CreateStdAccessibleObject");
  api.accessibleObjectFromWindow =
      ProcAddress<decltype(api.accessibleObjectFromWindow)>(oleacc, "AccessibleObjectFromWindow");
  api.sysAllocStringLen = ProcAddress<decltype(api.sysAllocStringLen)>(oleaut, "SysAllocStringLen");
  return api.lresultFromObject && api.createStdAccessibleObject && api.accessibleObjectFromWindow &&
         api.sysAllocStringLen;
}

}  // namespace

const AccessApi* LoadAccessApi() {
  if (apiLoaded == 0) {
    // The answer is marshalled to the asking process: COM must run on this
    // thread. It stays started; the engine's own starts are balanced in turn.
    apiLoaded = LoadCalls() && SUCCEEDED(CoInitialize(nullptr)) ? 1 : -1;
  }
  return apiLoaded == 1 ? &api : nullptr;
}

BSTR MakeBstr(const AccessApi* api, const Text& text) {
  if (text.Length() == 0) return nullptr;
  int units = MultiByteToWideChar(kProgramCodePage, 0, text.Data(), text.Length(), nullptr, 0);
  if (units <= 0) return nullptr;
  BSTR result = api->sysAllocStringLen(nullptr, static_cast<UINT>(units));
  if (result) MultiByteToWideChar(kProgramCodePage, 0, text.Data(), text.Length(), result, units);
  return result;
}

void NotifyAccessEvent(DWORD event, HWND window, LONG objectId, LONG childId) {
  typedef void(WINAPI * NotifyWinEventProc)(DWORD event, HWND window, LONG objectId, LONG childId);
  static NotifyWinEventProc notify;
  static bool looked;
  if (!looked) {
    looked = true;
    HMODULE user = GetModuleHandleA("USER32.DLL");
    if (user) notify = ProcAddress<NotifyWinEventProc>(user, "NotifyWinEvent");
  }
  if (notify) notify(event, window, objectId, childId);
}
