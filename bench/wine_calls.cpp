// What one call of each kind the runs make costs where the program runs (under
// Wine here): the profile behind the runs' per-file work. Prints microseconds
// per call, each the best of five batches.
//
//   wine_calls.exe FOLDER      FOLDER is made, filled with 1000 files and emptied
//
// Bench-only; nothing of it ships.
#include <stdint.h>

#include "core/platform.h"

namespace {

const int kFiles = 1000;
HWND window, label, bar;
char path[MAX_PATH + 32];
int folderLength;

void Print(const char* text) {
  DWORD written;
  int n = 0;
  while (text[n]) n++;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, n, &written, nullptr);
}

void PathOfFile(int i) {
  wsprintfA(path + folderLength, "\\file%04d.dat", i);
}

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

double Now() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return static_cast<double>(t.QuadPart) * 1e6 / static_cast<double>(f.QuadPart);
}

int step;  // the iteration within a batch, for the calls that need one

void Measure(const char* what, void (*call)(), int count, void (*reset)() = nullptr) {
  double best = 1e30;
  for (int batch = 0; batch < 5; batch++) {
    if (reset) reset();
    double start = Now();
    for (step = 0; step < count; step++) call();
    double each = (Now() - start) / count;
    if (each < best) best = each;
  }
  char line[200];
  int whole = static_cast<int>(best);
  wsprintfA(line, "%-58s %6d.%d us\r\n", what, whole, static_cast<int>((best - whole) * 10));
  Print(line);
}

// ---- window calls

void PeekEmpty() {
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
}
void PumpOnly() { Pump(); }
void TickCount() { GetTickCount(); }
void SameText() { SetWindowTextA(label, "C:\\Program Files\\Tovan\\include\\windows.h"); }
void NewText() {
  char text[80];
  wsprintfA(text, "C:\\Program Files\\Tovan\\include\\file%05d.h", step);
  SetWindowTextA(label, text);
}
void NewTextAndPump() {
  NewText();
  Pump();
}
void SamePosition() { SendMessageA(bar, PBM_SETPOS, 64, 0); }
void NewPositionAndPump() {
  SendMessageA(bar, PBM_SETPOS, step % 129, 0);
  Pump();
}

// ---- file calls

void CreateClose() {
  PathOfFile(step);
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  CloseHandle(file);
}
void CreateWriteStampClose() {
  static char bytes[4096];
  PathOfFile(step);
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written;
  WriteFile(file, bytes, sizeof bytes, &written, nullptr);
  FILETIME time = {0x7DAE6000u, 0x01DD818Bu};
  SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
}
void WriteOnly() {
  static char bytes[36 * 1024];
  static HANDLE file = INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) {
    PathOfFile(9999);
    file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  DWORD written;
  WriteFile(file, bytes, sizeof bytes, &written, nullptr);
  if (step == 999) {
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
  }
}
void FindOne() {
  PathOfFile(step);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(path, &found);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
}
void AttributesEx() {
  PathOfFile(step);
  WIN32_FILE_ATTRIBUTE_DATA data;
  GetFileAttributesExA(path, GetFileExInfoStandard, &data);
}
void Attributes() {
  PathOfFile(step);
  GetFileAttributesA(path);
}
void FolderExists() {
  path[folderLength] = 0;
  CreateDirectoryA(path, nullptr);
}
void Delete() {
  PathOfFile(step);
  DeleteFileA(path);
}
void Refill() {
  for (int i = 0; i < kFiles; i++) {
    PathOfFile(i);
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(file);
  }
}

}  // namespace

extern "C" void WINAPI CallsEntry() {
  const char* line = GetCommandLineA();
  // The folder: the last word of the command line.
  const char* last = line;
  for (const char* p = line; *p; p++)
    if (*p == ' ' && p[1] && p[1] != ' ') last = p + 1;
  for (folderLength = 0; last[folderLength] && last[folderLength] != '"'; folderLength++)
    path[folderLength] = last[folderLength];
  path[folderLength] = 0;
  CreateDirectoryA(path, nullptr);

  InitCommonControls();
  window = CreateWindowExA(0, "STATIC", "calls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 400, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
  label = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 20, 170, 578, 20, window, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
  bar = CreateWindowExA(WS_EX_CLIENTEDGE, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 20, 200, 568, 20, window,
                        nullptr, GetModuleHandleA(nullptr), nullptr);
  SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 128));
  for (int i = 0; i < 50; i++) {
    Pump();
    Sleep(10);
  }

  Measure("PeekMessageA, queue empty", PeekEmpty, 2000);
  Measure("PumpMessages, queue empty", PumpOnly, 2000);
  Measure("GetTickCount", TickCount, 2000);
  Measure("SetWindowTextA, same text", SameText, 1000);
  Measure("SetWindowTextA, new text", NewText, 1000);
  Measure("SetWindowTextA, new text, then pump (repaint)", NewTextAndPump, 1000);
  Measure("PBM_SETPOS, same position", SamePosition, 2000);
  Measure("PBM_SETPOS, new position, then pump (repaint)", NewPositionAndPump, 1000);
  Measure("CreateFileA (CREATE_ALWAYS) + CloseHandle", CreateClose, kFiles);
  Measure("CreateFileA + WriteFile 4 KB + SetFileTime + CloseHandle", CreateWriteStampClose, kFiles);
  Measure("WriteFile 36 KB", WriteOnly, 1000);
  Measure("CreateDirectoryA of an existing folder", FolderExists, 1000);
  Measure("FindFirstFileA + FindClose, 1000 files in the folder", FindOne, kFiles);
  Measure("GetFileAttributesExA, 1000 files in the folder", AttributesEx, kFiles);
  Measure("GetFileAttributesA, 1000 files in the folder", Attributes, kFiles);
  Measure("DeleteFileA", Delete, kFiles, Refill);
  PathOfFile(9999);
  DeleteFileA(path);
  path[folderLength] = 0;
  RemoveDirectoryA(path);
  ExitProcess(0);
}
