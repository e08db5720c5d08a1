// Host build: message boxes, window texts and the message queue.
#include <cstring>
#include <map>
#include <memory>

#include "hostwin/copy_text.h"
#include "hostwin/host_control.h"

namespace {

struct HostWindow {
  std::string className;
  std::string text;
  HWND parent;
  int id;
  POINT clientOrigin;
  DWORD processId;  // 0: the program's own
};

std::map<HWND, std::unique_ptr<HostWindow>>& Windows() {
  static std::map<HWND, std::unique_ptr<HostWindow>> windows;
  return windows;
}

HostWindow* Find(HWND window) {
  auto it = Windows().find(window);
  return it == Windows().end() ? nullptr : it->second.get();
}

std::vector<int> boxAnswers;
std::vector<HostMessageBox> boxes;
std::function<void()> pumpHook;
std::function<void(const HostMessageBox&)> boxHook;
HWND shellWindow = nullptr;
POINT cursor = {0, 0};
bool cursorFails = false;

}  // namespace

void HostScriptMessageBoxes(std::vector<int> answers) { boxAnswers = std::move(answers); }
std::vector<HostMessageBox>& HostMessageBoxes() { return boxes; }
void HostSetPumpHook(std::function<void()> hook) { pumpHook = std::move(hook); }
void HostSetMessageBoxHook(std::function<void(const HostMessageBox&)> hook) { boxHook = std::move(hook); }

HWND HostCreateWindow(const std::string& className, const std::string& text, HWND parent, int id) {
  auto window = std::make_unique<HostWindow>(HostWindow{className, text, parent, id, {0, 0}, 0});
  HWND handle = reinterpret_cast<HWND>(window.get());
  Windows()[handle] = std::move(window);
  return handle;
}

void HostDestroyWindow(HWND window) { Windows().erase(window); }

void HostSetShellWindow(HWND window) { shellWindow = window; }

void HostSetWindowProcess(HWND window, DWORD processId) {
  if (HostWindow* w = Find(window)) w->processId = processId;
}

void HostSetCursorPos(int x, int y, bool fails) {
  cursor = {x, y};
  cursorFails = fails;
}

void HostSetClientOrigin(HWND window, int x, int y) {
  if (HostWindow* w = Find(window)) w->clientOrigin = {x, y};
}

std::string HostWindowText(HWND window) {
  HostWindow* w = Find(window);
  return w ? w->text : std::string();
}

void HostResetUser() {
  Windows().clear();
  boxAnswers.clear();
  boxes.clear();
  pumpHook = nullptr;
  boxHook = nullptr;
  cursor = {0, 0};
  cursorFails = false;
  shellWindow = nullptr;
}

HWND WINAPI GetShellWindow() { return Find(shellWindow) ? shellWindow : nullptr; }

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  HostWindow* w = Find(window);
  if (!w) {
    SetLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
    return 0;
  }
  if (processId) *processId = w->processId ? w->processId : GetCurrentProcessId();
  return 1000 + (w->processId ? w->processId : GetCurrentProcessId());
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  boxes.push_back({owner, text ? text : "", caption ? caption : "", type});
  if (boxHook) {
    HostMessageBox shown = boxes.back();  // the hook may show boxes of its own
    boxHook(shown);
  }
  if (!boxAnswers.empty()) {
    int answer = boxAnswers.front();
    boxAnswers.erase(boxAnswers.begin());
    return answer;
  }
  switch (type & 0xf) {
    case MB_RETRYCANCEL:
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
      return IDCANCEL;
    case MB_YESNO:
      return IDNO;
    default:
      return IDOK;
  }
}

int GetWindowTextLengthA(HWND window) {
  HostWindow* w = Find(window);
  return w ? static_cast<int>(w->text.size()) : 0;
}

int GetWindowTextA(HWND window, LPSTR text, int maxCount) {
  HostWindow* w = Find(window);
  if (!w || maxCount <= 0) {
    if (maxCount > 0) text[0] = 0;
    return 0;
  }
  return HostCopyText(w->text, text, maxCount);
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  HostWindow* w = Find(window);
  if (!w) return FALSE;
  w->text = text ? text : "";
  return TRUE;
}

HWND GetDlgItem(HWND parent, int id) {
  for (auto& entry : Windows())
    if (entry.second->parent == parent && entry.second->id == id) return entry.first;
  return nullptr;
}

BOOL PeekMessageA(LPMSG, HWND, UINT, UINT, UINT) {
  if (pumpHook) pumpHook();
  return FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND, UINT, UINT) {
  if (pumpHook) pumpHook();
  std::memset(msg, 0, sizeof *msg);
  msg->message = WM_QUIT;
  return FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }
LRESULT DispatchMessageA(const MSG*) { return 0; }
LRESULT SendMessageA(HWND, UINT, WPARAM, LPARAM) { return 0; }

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    case SM_CXFULLSCREEN: return 1024;
    case SM_CYFULLSCREEN: return 718;
    default: return 0;
  }
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
  // The callback may create or destroy windows: walk a copy of the top-level handles.
  std::vector<HWND> topLevel;
  for (auto& entry : Windows())
    if (!entry.second->parent) topLevel.push_back(entry.first);
  for (HWND window : topLevel)
    if (Find(window) && !callback(window, lParam)) break;
  return TRUE;
}

int GetClassNameA(HWND window, LPSTR className, int maxCount) {
  HostWindow* w = Find(window);
  if (!w || maxCount <= 0) return 0;
  return HostCopyText(w->className, className, maxCount);
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  if (cursorFails) {
    // The point is left unset; a far-off value makes a caller that reads it show.
    *point = {-32000, 32000};
    SetLastError(5);  // ERROR_ACCESS_DENIED
    return FALSE;
  }
  *point = cursor;
  return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  HostWindow* w = Find(window);
  if (!w || !point) return FALSE;
  point->x -= w->clientOrigin.x;
  point->y -= w->clientOrigin.y;
  return TRUE;
}
