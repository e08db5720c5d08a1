// Test-only program with the setup program's imports (kernel32, user32, gdi32,
// advapi32, comdlg32, ole32) that loads the common controls from the system
// folder by their full path, as the setup program does, shows a window with a
// button, a list view and a progress bar for a moment and ends. Started beside
// planted DLLs, it shows which of them the system DLLs load of their own accord,
// whatever a program does: the baseline a program is held to.
#include "core/platform.h"
#include "core/platform_shell.h"

extern "C" void WINAPI SameImportsEntry() {
  // One call into each imported DLL, so that the linker keeps every import.
  GetStockObject(DEFAULT_GUI_FONT);
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) RegCloseKey(key);
  CommDlgExtendedError();
  if (SUCCEEDED(CoInitialize(nullptr))) CoUninitialize();

  char path[MAX_PATH + 16];
  UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) ExitProcess(1);
  const char name[] = "\\COMCTL32.DLL";
  for (UINT i = 0; i < sizeof name; i++) path[length + i] = name[i];
  HMODULE controls = LoadLibraryA(path);
  if (!controls) ExitProcess(1);
  FARPROC init = GetProcAddress(controls, "InitCommonControls");
  if (!init) ExitProcess(1);
  reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void*>(init))();

  HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND window = CreateWindowExA(0, "STATIC", "same imports", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                nullptr, nullptr, instance, nullptr);
  CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, window, nullptr, instance, nullptr);
  // The common controls the wizard shows.
  CreateWindowExA(0, "SysListView32", "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 10, 40, 80, 40, window, nullptr, instance,
                  nullptr);
  CreateWindowExA(0, "msctls_progress32", "", WS_CHILD | WS_VISIBLE, 100, 40, 80, 20, window, nullptr, instance,
                  nullptr);
  UpdateWindow(window);
  // Half a second of messages: painting and activation load what they load.
  DWORD end = GetTickCount() + 500;
  MSG message;
  while (static_cast<int>(end - GetTickCount()) > 0) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(10);
  }
  if (window) DestroyWindow(window);
  ExitProcess(0);
}
