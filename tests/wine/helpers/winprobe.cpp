// Test-only console program for the Wine tests: looks at the windows of other
// programs. Every wait is bounded by a time in milliseconds given on the command
// line. Texts are printed and compared in UTF-8; fields are separated by tabs.
// It reads what the windows show; pressing is left to real input (tests/wine/drive.py),
// apart from the old click and close-class of the first tests.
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
//   winprobe windows                     every visible top-level window, one line:
//     window HWND PID CLASS TITLE ENABLED LEFT TOP RIGHT BOTTOM CLIENTX CLIENTY CLIENTW CLIENTH OWNER
//   winprobe controls HWND               the child controls of a window, one line each:
//     control HWND ID CLASS TEXT ENABLED VISIBLE FOCUSED LEFT TOP RIGHT BOTTOM STYLE
//                                        (rectangles on the screen; an edit field's
//                                        text is what it answers to WM_GETTEXT)
//   winprobe listview HWND               the items of a list view, one line each:
//     item INDEX TEXT SUBITEM1 IMAGE SELECTED FOCUSED LEFT TOP RIGHT BOTTOM
//   winprobe make-link LNK TARGET DESCRIPTION WORKDIR   save a shortcut the shell's way
//   winprobe read-link LNK               what the shell reads from a shortcut:
//     link PATH DESCRIPTION WORKDIR ARGUMENTS ICON ICONINDEX HOTKEY SHOWCMD
//   winprobe version FILE                the version information as the system's
//                                        version calls read it: a line
//     fixed FILEVERSION PRODUCTVERSION   (as a.b.c.d), then for each translation
//     strings LANG CODEPAGE COMPANY DESCRIPTION FILEVERSION PRODUCT PRODUCTVERSION COPYRIGHT
//   winprobe tamper FILE                 what another program of the user tries on a
//                                        file: open it for writing (sharing all),
//                                        rename it (to FILE.moved, and back), delete
//                                        it; a line each, "done" or the error code:
//     tamper open-for-writing|rename|delete RESULT
//   winprobe run MS FOLDER COMMANDLINE   start COMMANDLINE as it stands (through serve,
//                                        whose words are tab-separated, it keeps its
//                                        blanks and quotes) in FOLDER ("-": this one's),
//                                        wait up to MS for it to end, print "exit CODE"
//                                        (exit 1 when it is still running)
//   winprobe serve                       read commands from standard input, one per
//                                        line with tab-separated words, and answer
//                                        each with its lines and "end RC"
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <string>
#include <vector>

namespace {

void PrintWide(const wchar_t* text) {
  char buffer[4096];
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
  if (n > 0) fwrite(buffer, 1, n - 1, stdout);
}

// Texts go out on one line: tabs and line ends as \t, \n, \r, backslashes doubled.
void PrintField(const wchar_t* text) {
  std::wstring escaped;
  for (const wchar_t* p = text; *p; p++) {
    if (*p == L'\\') escaped += L"\\\\";
    else if (*p == L'\t') escaped += L"\\t";
    else if (*p == L'\n') escaped += L"\\n";
    else if (*p == L'\r') escaped += L"\\r";
    else escaped += *p;
  }
  printf("\t");
  PrintWide(escaped.c_str());
}

void PrintAnsiField(const char* text) {
  wchar_t wide[2048];
  if (!MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 2048)) wide[0] = 0;
  PrintField(wide);
}

unsigned long Handle(const void* h) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(h)); }

HWND ParseWindow(const wchar_t* text) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(wcstoul(text, nullptr, 10)));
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

// ---- reading what the windows show

// A control's text as it shows it. GetWindowText does not ask a window of another
// process but reads the text the system keeps for it; an edit field keeps its own,
// so it is asked with WM_GETTEXT (bounded, in case its program is busy). Other
// controls are read without a message, so that a paused program can be read too.
void ControlText(HWND control, const wchar_t* className, wchar_t* text, int size) {
  DWORD_PTR length = 0;
  text[0] = 0;
  if (_wcsicmp(className, L"Edit") != 0 ||
      !SendMessageTimeoutW(control, WM_GETTEXT, size, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                           &length))
    GetWindowTextW(control, text, size);
  text[size - 1] = 0;
}

BOOL CALLBACK PrintTopLevel(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  wchar_t name[256], title[1024];
  name[0] = title[0] = 0;
  GetClassNameW(window, name, 256);
  GetWindowTextW(window, title, 1024);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  RECT r, client;
  GetWindowRect(window, &r);
  GetClientRect(window, &client);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  printf("window\t%lu\t%lu", Handle(window), static_cast<unsigned long>(pid));
  PrintField(name);
  PrintField(title);
  printf("\t%d\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%lu\n", IsWindowEnabled(window) ? 1 : 0, r.left, r.top, r.right,
         r.bottom, origin.x, origin.y, client.right, client.bottom, Handle(GetWindow(window, GW_OWNER)));
  return TRUE;
}

struct ControlList {
  HWND parent;
  HWND focus;
};

BOOL CALLBACK PrintControl(HWND child, LPARAM param) {
  ControlList* list = reinterpret_cast<ControlList*>(param);
  if (GetParent(child) != list->parent) return TRUE;  // direct children only
  wchar_t text[2048], name[256];
  text[0] = name[0] = 0;
  GetClassNameW(child, name, 256);
  ControlText(child, name, text, 2048);
  RECT r;
  GetWindowRect(child, &r);
  printf("control\t%lu\t%d", Handle(child), GetDlgCtrlID(child));
  PrintField(name);
  PrintField(text);
  printf("\t%d\t%d\t%d\t%ld\t%ld\t%ld\t%ld\t%lu\n", IsWindowEnabled(child) ? 1 : 0, IsWindowVisible(child) ? 1 : 0,
         child == list->focus ? 1 : 0, r.left, r.top, r.right, r.bottom,
         static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE)));
  return TRUE;
}

int Controls(HWND parent) {
  if (!IsWindow(parent)) return 1;
  ControlList list = {parent, FocusOf(parent)};
  EnumChildWindows(parent, PrintControl, reinterpret_cast<LPARAM>(&list));
  return 0;
}

// A list view of another process: its item structures must live in that
// process, so they are built there with VirtualAllocEx.
int ListView(HWND list) {
  if (!IsWindow(list)) return 1;
  DWORD pid = 0;
  GetWindowThreadProcessId(list, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return 1;
  const SIZE_T room = 4096;
  char* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, room, MEM_COMMIT, PAGE_READWRITE));
  if (!remote) {
    CloseHandle(process);
    return 1;
  }
  char* remoteText = remote + 1024;
  int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; i++) {
    char texts[2][512];
    int image = -1;
    for (int sub = 0; sub < 2; sub++) {
      LVITEMA item;
      memset(&item, 0, sizeof item);
      item.mask = LVIF_TEXT | (sub == 0 ? LVIF_IMAGE : 0);
      item.iItem = i;
      item.iSubItem = sub;
      item.pszText = remoteText;
      item.cchTextMax = 512;
      texts[sub][0] = 0;
      SIZE_T done = 0;
      if (WriteProcessMemory(process, remote, &item, sizeof item, &done) &&
          SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote)) &&
          ReadProcessMemory(process, remote, &item, sizeof item, &done) &&
          ReadProcessMemory(process, remoteText, texts[sub], sizeof texts[sub], &done)) {
        texts[sub][511] = 0;
        if (sub == 0) image = item.iImage;
      }
    }
    RECT r = {LVIR_BOUNDS, 0, 0, 0};
    SIZE_T done = 0;
    WriteProcessMemory(process, remote, &r, sizeof r, &done);
    if (SendMessageW(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(remote)))
      ReadProcessMemory(process, remote, &r, sizeof r, &done);
    else
      memset(&r, 0, sizeof r);
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
    UINT state = static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_SELECTED | LVIS_FOCUSED));
    printf("item\t%d", i);
    PrintAnsiField(texts[0]);
    PrintAnsiField(texts[1]);
    printf("\t%d\t%d\t%d\t%ld\t%ld\t%ld\t%ld\n", image, (state & LVIS_SELECTED) ? 1 : 0, (state & LVIS_FOCUSED) ? 1 : 0,
           r.left, r.top, r.right, r.bottom);
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return 0;
}

// ---- shortcuts through the shell's link object, as the setup program uses it

struct Link {
  IShellLinkA* link = nullptr;
  IPersistFile* file = nullptr;
  bool Open() {
    if (FAILED(CoInitialize(nullptr))) return false;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
      return false;
    return SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
  }
  ~Link() {
    if (file) file->Release();
    if (link) link->Release();
    CoUninitialize();
  }
};

std::string Ansi(const wchar_t* text) {
  char buffer[2048];
  if (!WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr)) buffer[0] = 0;
  return buffer;
}

int MakeLink(const wchar_t* path, const wchar_t* target, const wchar_t* description, const wchar_t* workdir) {
  Link l;
  if (!l.Open()) return 1;
  l.link->SetPath(Ansi(target).c_str());
  l.link->SetDescription(Ansi(description).c_str());
  l.link->SetWorkingDirectory(Ansi(workdir).c_str());
  return SUCCEEDED(l.file->Save(path, TRUE)) ? 0 : 1;
}

int ReadLink(const wchar_t* path) {
  Link l;
  if (!l.Open() || FAILED(l.file->Load(path, STGM_READ))) return 1;
  char target[1024] = "", description[1024] = "", workdir[1024] = "", arguments[1024] = "", icon[1024] = "";
  WIN32_FIND_DATAA find;
  int iconIndex = 0, show = 0;
  WORD hotkey = 0;
  l.link->GetPath(target, sizeof target, &find, 0);
  l.link->GetDescription(description, sizeof description);
  l.link->GetWorkingDirectory(workdir, sizeof workdir);
  l.link->GetArguments(arguments, sizeof arguments);
  l.link->GetIconLocation(icon, sizeof icon, &iconIndex);
  l.link->GetHotkey(&hotkey);
  l.link->GetShowCmd(&show);
  printf("link");
  for (const char* text : {target, description, workdir, arguments, icon}) PrintAnsiField(text);
  printf("\t%d\t%d\t%d\n", iconIndex, hotkey, show);
  return 0;
}

int VersionInfo(const wchar_t* path) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (!size) return 1;
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(path, 0, size, data.data())) return 1;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed) return 1;
  printf("fixed\t%lu.%lu.%lu.%lu\t%lu.%lu.%lu.%lu\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
         HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS), HIWORD(fixed->dwProductVersionMS),
         LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS));
  WORD* translations = nullptr;
  UINT translationBytes = 0;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                      &translationBytes))
    return 1;
  for (UINT i = 0; i + 1 < translationBytes / sizeof(WORD); i += 2) {
    printf("strings\t%04x\t%u", translations[i], translations[i + 1]);
    for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"ProductName", L"ProductVersion",
                                L"LegalCopyright"}) {
      wchar_t query[128];
      swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations[i], translations[i + 1], name);
      wchar_t* value = nullptr;
      if (!VerQueryValueW(data.data(), query, reinterpret_cast<void**>(&value), &length) || !value) value = nullptr;
      PrintField(value ? value : L"");
    }
    printf("\n");
  }
  return 0;
}

// One attempt's line: "done" when it succeeded, else the system's error code.
void PrintAttempt(const char* what, bool done) {
  DWORD error = GetLastError();
  if (done)
    printf("tamper\t%s\tdone\n", what);
  else
    printf("tamper\t%s\t%lu\n", what, error);
}

int Tamper(const wchar_t* file) {
  HANDLE handle = CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  PrintAttempt("open-for-writing", handle != INVALID_HANDLE_VALUE);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  std::wstring moved = std::wstring(file) + L".moved";
  bool renamed = MoveFileW(file, moved.c_str()) != 0;
  PrintAttempt("rename", renamed);
  if (renamed) MoveFileW(moved.c_str(), file);
  PrintAttempt("delete", DeleteFileW(file) != 0);
  return 0;
}

int Usage() {
  fprintf(stderr,
          "usage: winprobe wait-class|wait-gone|count-class|children|wait-child|click|close-class|create-class|"
          "windows|controls|listview|make-link|read-link|version|tamper|run|serve ...\n");
  return 2;
}

int Run(int argc, wchar_t** argv);

// One command per line, words separated by tabs; the answer ends with "end RC".
int Serve() {
  char line[8192];
  while (fgets(line, sizeof line, stdin)) {
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    wchar_t wide[8192];
    if (!MultiByteToWideChar(CP_UTF8, 0, line, -1, wide, 8192)) wide[0] = 0;
    std::vector<wchar_t*> words;
    static wchar_t program[] = L"winprobe";
    words.push_back(program);
    wchar_t* start = wide;
    for (wchar_t* p = wide;; p++) {
      if (*p == L'\t' || *p == 0) {
        bool last = *p == 0;
        *p = 0;
        words.push_back(start);
        start = p + 1;
        if (last) break;
      }
    }
    int rc = words.size() > 1 && wcscmp(words[1], L"serve") != 0 ? Run(static_cast<int>(words.size()), words.data())
                                                                  : Usage();
    printf("end\t%d\n", rc);
    fflush(stdout);
  }
  return 0;
}

// Exit codes above 255 do not survive Wine's Unix exit status: this one reads
// the whole code from the system.
int RunProgram(DWORD limit, const wchar_t* folder, const wchar_t* commandLine) {
  std::wstring line = commandLine;
  STARTUPINFOW startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, wcscmp(folder, L"-") ? folder : nullptr,
                      &startup, &process)) {
    fprintf(stderr, "winprobe: cannot start the program (%lu)\n", GetLastError());
    return 1;
  }
  DWORD waited = WaitForSingleObject(process.hProcess, limit);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (waited != WAIT_OBJECT_0) {
    fprintf(stderr, "winprobe: the program is still running\n");
    return 1;
  }
  printf("exit\t%lu\n", code);
  return 0;
}

int Run(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  const wchar_t* command = argv[1];
  if (wcscmp(command, L"serve") == 0) return Serve();
  if (wcscmp(command, L"windows") == 0) {
    EnumWindows(PrintTopLevel, 0);
    return 0;
  }
  if (argc < 3) return Usage();
  if (wcscmp(command, L"controls") == 0) return Controls(ParseWindow(argv[2]));
  if (wcscmp(command, L"listview") == 0) return ListView(ParseWindow(argv[2]));
  if (wcscmp(command, L"make-link") == 0 && argc == 6) return MakeLink(argv[2], argv[3], argv[4], argv[5]);
  if (wcscmp(command, L"read-link") == 0) return ReadLink(argv[2]);
  if (wcscmp(command, L"version") == 0) return VersionInfo(argv[2]);
  if (wcscmp(command, L"tamper") == 0) return Tamper(argv[2]);
  if (wcscmp(command, L"run") == 0 && argc == 5) return RunProgram(wcstoul(argv[2], nullptr, 10), argv[3], argv[4]);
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

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return Usage();
  return Run(argc, argv);
}
