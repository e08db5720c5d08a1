// Test helper for the Wine tests: holds a file open the way a running program
// holds its own file, so that it cannot be deleted.
//
//   holdfile.exe <signal> <path>
//
// Opens <path> without FILE_SHARE_DELETE, then creates "<signal>.held" to tell
// the test that the file is held. Keeps it open until "<signal>.release" exists
// (or 60 s have passed), then closes it and ends. Exit code 1 when the file
// cannot be opened or the signal file cannot be made. Words with blanks come
// quoted, as Wine passes them.
#include "core/platform.h"

static const int kPathRoom = MAX_PATH + 16;

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Skips one word of the command line (quoted or not) and the blanks after it.
static const char* SkipWord(const char* line, char* word, int room) {
  int n = 0;
  bool quoted = *line == '"';
  if (quoted) line++;
  while (*line && (quoted ? *line != '"' : !IsBlank(*line))) {
    if (word && n < room - 1) word[n++] = *line;
    line++;
  }
  if (quoted && *line) line++;
  if (word) word[n] = 0;
  while (IsBlank(*line)) line++;
  return line;
}

// Copies text and suffix into out; false when they do not fit.
static bool Join(char* out, const char* text, const char* suffix) {
  int n = 0;
  for (; *text; text++) {
    if (n >= kPathRoom - 1) return false;
    out[n++] = *text;
  }
  for (; *suffix; suffix++) {
    if (n >= kPathRoom - 1) return false;
    out[n++] = *suffix;
  }
  out[n] = 0;
  return true;
}

extern "C" void WINAPI HoldFileEntry() {
  char signal[kPathRoom], path[kPathRoom], held[kPathRoom], release[kPathRoom];
  const char* line = SkipWord(GetCommandLineA(), nullptr, 0);
  line = SkipWord(line, signal, kPathRoom);
  SkipWord(line, path, kPathRoom);
  if (!signal[0] || !path[0] || !Join(held, signal, ".held") ||
      !Join(release, signal, ".release"))
    ExitProcess(1);

  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) ExitProcess(1);
  HANDLE flag = CreateFileA(held, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (flag == INVALID_HANDLE_VALUE) ExitProcess(1);
  CloseHandle(flag);

  for (int i = 0; i < 600 && GetFileAttributesA(release) == INVALID_FILE_ATTRIBUTES; i++)
    Sleep(100);
  CloseHandle(file);
  ExitProcess(0);
}
