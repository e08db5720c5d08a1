// The write floor of scripts/bench-wine.sh: unpacks an uncompressed tar into a
// folder with nothing but CreateDirectoryW, CreateFileW, WriteFile, SetFileTime
// and CloseHandle, the bytes written straight from a large read buffer. What
// any installer must at least do per file, with no decoding, checksum or window.
//
//   floor.exe TAR DEST      unpack TAR (GNU or ustar, '/' names) below DEST
//   floor.exe               end at once: Wine's start-up and exit alone
//
// Exit code 0, or 1 at the first failure. Bench-only; nothing of it ships.
#include <stdint.h>

#include "core/platform.h"

namespace {

const DWORD kBufferSize = 8u << 20;
const int kPathRoom = 1024;

struct Reader {
  HANDLE file;
  uint8_t* buffer;
  DWORD start;  // first unread byte
  DWORD end;    // end of the bytes read
};

// Makes at least want bytes (at most a header) readable at buffer + start.
bool Need(Reader& r, DWORD want) {
  if (r.end - r.start >= want) return true;
  DWORD kept = r.end - r.start;
  for (DWORD i = 0; i < kept; i++) r.buffer[i] = r.buffer[r.start + i];
  r.start = 0;
  r.end = kept;
  while (r.end < want) {
    DWORD got = 0;
    if (!ReadFile(r.file, r.buffer + r.end, kBufferSize - r.end, &got, nullptr) || got == 0) return false;
    r.end += got;
  }
  return true;
}

uint64_t Octal(const uint8_t* field, int length) {
  uint64_t value = 0;
  for (int i = 0; i < length && field[i]; i++)
    if (field[i] >= '0' && field[i] <= '7') value = value * 8 + (field[i] - '0');
  return value;
}

// The words of the command line after the program's name (quoted or not).
int SplitCommandLine(wchar_t* line, wchar_t** words, int room) {
  int count = -1;
  while (*line) {
    while (*line == ' ' || *line == '\t') line++;
    if (!*line) break;
    bool quoted = *line == '"';
    if (quoted) line++;
    wchar_t* word = line;
    while (*line && (quoted ? *line != '"' : (*line != ' ' && *line != '\t'))) line++;
    if (*line) *line++ = 0;
    if (count >= 0 && count < room) words[count] = word;
    count++;
  }
  return count < 0 ? 0 : count;
}

// DEST + '\' + the tar name with '/' as '\', a leading "./" and a trailing '/' dropped.
bool JoinPath(wchar_t* out, const wchar_t* dest, const char* name, int nameLength) {
  int n = 0;
  for (; *dest; dest++) {
    if (n >= kPathRoom - 2) return false;
    out[n++] = *dest;
  }
  if (nameLength >= 2 && name[0] == '.' && name[1] == '/') {
    name += 2;
    nameLength -= 2;
  }
  while (nameLength > 0 && name[nameLength - 1] == '/') nameLength--;
  if (nameLength > 0) out[n++] = '\\';
  for (int i = 0; i < nameLength; i++) {
    if (n >= kPathRoom - 1) return false;
    out[n++] = name[i] == '/' ? L'\\' : static_cast<wchar_t>(static_cast<uint8_t>(name[i]));
  }
  out[n] = 0;
  return true;
}

bool WriteBody(Reader& r, HANDLE out, uint64_t size) {
  uint64_t left = size;
  while (left > 0) {
    if (r.start == r.end && !Need(r, 1)) return false;
    DWORD count = r.end - r.start;
    if (count > left) count = static_cast<DWORD>(left);
    DWORD written = 0;
    if (out != INVALID_HANDLE_VALUE &&
        (!WriteFile(out, r.buffer + r.start, count, &written, nullptr) || written != count))
      return false;
    r.start += count;
    left -= count;
  }
  // The body is padded to whole blocks.
  DWORD pad = static_cast<DWORD>((512 - size % 512) % 512);
  if (pad && !Need(r, pad)) return false;
  r.start += pad;
  return true;
}

bool Unpack(const wchar_t* tar, const wchar_t* dest) {
  Reader r;
  r.file = CreateFileW(tar, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                       nullptr);
  if (r.file == INVALID_HANDLE_VALUE) return false;
  r.buffer = static_cast<uint8_t*>(VirtualAlloc(nullptr, kBufferSize, MEM_COMMIT, PAGE_READWRITE));
  if (!r.buffer) return false;
  r.start = r.end = 0;
  CreateDirectoryW(dest, nullptr);

  static char longName[kPathRoom];
  static wchar_t path[kPathRoom];
  int longLength = -1;
  for (;;) {
    if (!Need(r, 512)) return false;
    const uint8_t* header = r.buffer + r.start;
    r.start += 512;
    if (header[0] == 0) return true;  // the end blocks
    uint64_t size = Octal(header + 124, 12);
    char type = static_cast<char>(header[156]);
    if (type == 'L') {  // GNU: the next entry's long name is this body
      if (size >= kPathRoom || !Need(r, static_cast<DWORD>((size + 511) / 512 * 512))) return false;
      for (uint64_t i = 0; i < size; i++) longName[i] = static_cast<char>(r.buffer[r.start + i]);
      longLength = static_cast<int>(size);
      while (longLength > 0 && longName[longLength - 1] == 0) longLength--;
      r.start += static_cast<DWORD>((size + 511) / 512 * 512);
      continue;
    }
    char name[kPathRoom];
    int length = 0;
    if (longLength >= 0) {
      for (; length < longLength; length++) name[length] = longName[length];
      longLength = -1;
    } else {
      // ustar: prefix '/' name
      const char* prefix = reinterpret_cast<const char*>(header + 345);
      if (header[257] == 'u' && prefix[0]) {
        for (int i = 0; i < 155 && prefix[i]; i++) name[length++] = prefix[i];
        name[length++] = '/';
      }
      for (int i = 0; i < 100 && header[i]; i++) name[length++] = static_cast<char>(header[i]);
    }
    if (!JoinPath(path, dest, name, length)) return false;

    if (type == '5') {
      CreateDirectoryW(path, nullptr);
    } else if (type == '0' || type == 0) {
      HANDLE out = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (out == INVALID_HANDLE_VALUE) return false;
      if (!WriteBody(r, out, size)) return false;
      uint64_t ticks = (Octal(header + 136, 12) + 11644473600ull) * 10000000ull;
      FILETIME time;
      time.dwLowDateTime = static_cast<DWORD>(ticks);
      time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
      SetFileTime(out, nullptr, nullptr, &time);
      CloseHandle(out);
    } else if (!WriteBody(r, INVALID_HANDLE_VALUE, size)) {  // anything else is skipped
      return false;
    }
  }
}

}  // namespace

extern "C" void WINAPI FloorEntry() {
  wchar_t* words[2];
  int count = SplitCommandLine(GetCommandLineW(), words, 2);
  if (count == 0) ExitProcess(0);
  ExitProcess(count == 2 && Unpack(words[0], words[1]) ? 0 : 1);
}
