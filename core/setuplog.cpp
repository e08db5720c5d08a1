#include "core/setuplog.h"

namespace {

enum { kLineRoom = 4096 };

HANDLE logFile = INVALID_HANDLE_VALUE;

}  // namespace

bool OpenLog(const Text& path) {
  CloseLog();
  // The log has a known name in a folder where every program of the user (or,
  // for LocalSystem, every user) can write, and the run is elevated. So the
  // last run's log is deleted and a new file made with CREATE_NEW: a link or a
  // hard link put at the name is itself deleted, never written through.
  // Others may read the log while the run works, but no second run writes into it.
  DeleteFileA(path.Data());
  logFile =
      CreateFileA(path.Data(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  return logFile != INVALID_HANDLE_VALUE;
}

bool LogOpen() { return logFile != INVALID_HANDLE_VALUE; }

void CloseLog() {
  if (logFile != INVALID_HANDLE_VALUE) CloseHandle(logFile);
  logFile = INVALID_HANDLE_VALUE;
}

void LogLine(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f, const char* g,
             const char* h, const char* i, const char* j) {
  if (logFile == INVALID_HANDLE_VALUE) return;
  char line[kLineRoom];
  int length = 0;
  const int room = kLineRoom - 2;  // the line end
  bool lineBreak = false;
  const char* pieces[] = {a, b, c, d, e, f, g, h, i, j};
  for (const char* piece : pieces) {
    for (const char* p = piece; p && *p != 0 && length < room; p++) {
      if (*p == '\r' || *p == '\n') {
        lineBreak = true;
        continue;
      }
      if (lineBreak) {
        for (const char* s = " | "; *s != 0 && length < room; s++) line[length++] = *s;
        lineBreak = false;
      }
      if (length < room) line[length++] = *p;
    }
  }
  line[length++] = '\r';
  line[length++] = '\n';
  DWORD written = 0;
  WriteFile(logFile, line, static_cast<DWORD>(length), &written, nullptr);
  FlushFileBuffers(logFile);
}

const char* NumberText(uint32_t value, char (&buffer)[12]) {
  char* p = buffer + sizeof buffer - 1;
  *p = 0;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return p;
}

Text DefaultLogPath() {
  char buffer[MAX_PATH];
  buffer[0] = 0;
  DWORD length = GetTempPathA(sizeof buffer, buffer);
  if (length >= sizeof buffer) buffer[0] = 0;
  return WithBackslash(Text::FromCString(buffer)) + "Tovan 2.50 setup.log";
}
