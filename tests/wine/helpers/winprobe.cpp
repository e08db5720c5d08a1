// Test-only console program for the Wine tests: looks at and acts on the windows
// of other programs. Every wait is bounded by a time in milliseconds given on the
// command line. Texts are printed and compared in UTF-8.
//
//   winprobe wait-class CLASS MS         wait for a top-level window of CLASS with a
//                                        title; print the title (exit 1 on timeout)
//   winprobe wait-gone CLASS MS          wait until no window of CLASS is left
//   winprobe count-class CLASS           print how many top-level windows have CLASS
//   winprobe children CLASS              print the child controls of the first window
//                                        of CLASS: id, class, text, enabled, focused
//   winprobe wait-child CLASS TEXT MS    wait for a child control with TEXT
//   winprobe click CLASS TEXT            press the child button with TEXT (BN_CLICKED)
//   winprobe close-class CLASS           post WM_CLOSE to every window of CLASS
//   winprobe create-class CLASS MS       make a window of CLASS, print "ready" and
//                                        keep it for MS milliseconds
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

void PrintWide(const wchar_t* text) {
  char buffer[4096];
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
  if (n > 0) fwrite(buffer, 1, n - 1, stdout);
}

struct Search {
  const wchar_t* className;
  HWND found;
  int count;
};

BOOL CALLBACK CountClass(HWND window, LPARAM param) {
  Search* search = reinterpret_cast<Search*>(param);
  wchar_t name[256];
  if (GetClassNameW(window, name, 256) && wcscmp(name, search->className) == 0) {
    if (!search->found) search->found = window;
    search->count++;
  }
  return TRUE;
}

Search FindClass(const wchar_t* className) {
  Search search = {className, nullptr, 0};
  EnumWindows(CountClass, reinterpret_cast<LPARAM>(&search));
  return search;
}

struct ChildSearch {
  const wchar_t* text;
  HWND found;
  bool print;
  HWND focus;
};

BOOL CALLBACK VisitChild(HWND child, LPARAM param) {
  ChildSearch* search = reinterpret_cast<ChildSearch*>(param);
  wchar_t text[1024], name[256];
  text[0] = name[0] = 0;
  GetWindowTextW(child, text, 1024);
  GetClassNameW(child, name, 256);
  if (search->print) {
    printf("%d\t", GetDlgCtrlID(child));
    PrintWide(name);
    printf("\t");
    PrintWide(text);
    printf("\t%s%s\n", IsWindowEnabled(child) ? "enabled" : "disabled", child == search->focus ? "\tfocused" : "");
  }
  if (search->text && !search->found && wcscmp(text, search->text) == 0) search->found = child;
  return TRUE;
}

// The focus of another program's thread: GUITHREADINFO of the window's thread.
HWND FocusOf(HWND window) {
  GUITHREADINFO info;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  DWORD thread = GetWindowThreadProcessId(window, nullptr);
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

HWND FindChild(HWND parent, const wchar_t* text, bool print) {
  ChildSearch search = {text, nullptr, print, print ? FocusOf(parent) : nullptr};
  EnumChildWindows(parent, VisitChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool TimeLeft(DWORD start, DWORD limit) { return GetTickCount() - start < limit; }

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER || message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int Usage() {
  fprintf(stderr, "usage: winprobe wait-class|wait-gone|count-class|children|wait-child|click|close-class|create-class ...\n");
  return 2;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 3) return Usage();
  const wchar_t* command = argv[1];
  const wchar_t* className = argv[2];

  if (wcscmp(command, L"wait-class") == 0 && argc == 4) {
    DWORD limit = wcstoul(argv[3], nullptr, 10), start = GetTickCount();
    do {
      Search search = FindClass(className);
      wchar_t title[1024];
      title[0] = 0;
      if (search.found && GetWindowTextW(search.found, title, 1024) > 0) {
        PrintWide(title);
        printf("\n");
        return 0;
      }
      Sleep(50);
    } while (TimeLeft(start, limit));
    fprintf(stderr, "winprobe: no titled window of the class\n");
    return 1;
  }

  if (wcscmp(command, L"wait-gone") == 0 && argc == 4) {
    DWORD limit = wcstoul(argv[3], nullptr, 10), start = GetTickCount();
    do {
      if (FindClass(className).count == 0) return 0;
      Sleep(50);
    } while (TimeLeft(start, limit));
    fprintf(stderr, "winprobe: a window of the class is still there\n");
    return 1;
  }

  if (wcscmp(command, L"count-class") == 0 && argc == 3) {
    printf("%d\n", FindClass(className).count);
    return 0;
  }

  if (wcscmp(command, L"children") == 0 && argc == 3) {
    Search search = FindClass(className);
    if (!search.found) return 1;
    FindChild(search.found, nullptr, true);
    return 0;
  }

  if (wcscmp(command, L"wait-child") == 0 && argc == 5) {
    DWORD limit = wcstoul(argv[4], nullptr, 10), start = GetTickCount();
    do {
      Search search = FindClass(className);
      if (search.found && FindChild(search.found, argv[3], false)) return 0;
      Sleep(50);
    } while (TimeLeft(start, limit));
    fprintf(stderr, "winprobe: no such child control\n");
    return 1;
  }

  if (wcscmp(command, L"click") == 0 && argc == 4) {
    Search search = FindClass(className);
    HWND button = search.found ? FindChild(search.found, argv[3], false) : nullptr;
    if (!button) return 1;
    PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    return 0;
  }

  if (wcscmp(command, L"close-class") == 0 && argc == 3) {
    Search search = FindClass(className);
    if (!search.found) return 1;
    PostMessageW(search.found, WM_CLOSE, 0, 0);
    return 0;
  }

  if (wcscmp(command, L"create-class") == 0 && argc == 4) {
    DWORD limit = wcstoul(argv[3], nullptr, 10);
    WNDCLASSW windowClass;
    memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    if (!RegisterClassW(&windowClass)) return 1;
    HWND window = CreateWindowExW(0, className, L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    if (!window) return 1;
    SetTimer(window, 1, limit, nullptr);
    printf("ready\n");
    fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
  }

  return Usage();
}
