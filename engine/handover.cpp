#include "engine/handover.h"

#include "core/appstate.h"
#include "core/buffers.h"
#include "engine/runs.h"

namespace {

// Where the eight bytes of marker first stand in the image, or -1.
int32_t FindMarker(const ResourceBuffer& image, const char* marker) {
  for (int32_t at = 0; at + 8 <= image.size; at++) {
    int i = 0;
    while (i < 8 && image.start[at + i] == static_cast<uint8_t>(marker[i])) i++;
    if (i == 8) return at;
  }
  return -1;
}

// Whether text and its NUL fit the area at a marker (or there is no marker).
bool FitsArea(const ResourceBuffer& image, int32_t at, const Text& text) {
  if (at < 0) return true;
  int32_t room = image.size - at < kCleanupAreaSize ? image.size - at : kCleanupAreaSize;
  return text.Length() + 1 <= room;
}

// The temporary folder with a backslash at its end. A path that does not fit
// the buffer counts as none: the name is then taken from the current drive's root.
Text TempFolder() {
  char buffer[kTempPathRoom];
  buffer[0] = 0;
  DWORD length = GetTempPathA(kTempPathRoom, buffer);
  if (length >= kTempPathRoom) buffer[0] = 0;
  buffer[kTempPathRoom - 1] = 0;
  return WithBackslash(Text::FromCString(buffer));
}

// Creates the first "~TEMP<n>.EXE" of folder, n = 0 to 999, that is free.
// CREATE_NEW: a name that another program took after the look (a file, or a
// link to somewhere else) is passed over, never written through.
HANDLE CreateCleanupFile(const Text& folder, Text* name) {
  for (int32_t n = 0; n <= 999; n++) {
    Text number;
    number.SetNumber(n);
    *name = folder + "~TEMP" + number + ".EXE";
    if (GetFileAttributesA(name->Data()) != INVALID_FILE_ATTRIBUTES) continue;
    HANDLE file =
        CreateFileA(name->Data(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteWhole(HANDLE file, const ResourceBuffer& image) {
  DWORD written = 0;
  return WriteFile(file, image.start, static_cast<DWORD>(image.size), &written, nullptr) &&
         written == static_cast<DWORD>(image.size);
}

// The file at name opened again for reading, shared for reading only, when it
// holds exactly image: from now on nobody can write, rename or delete it.
// INVALID_HANDLE_VALUE when it cannot be opened so (a program holds it open) or
// holds other bytes (it was replaced between the write and this look). A link
// put in its place is opened itself, not followed, and holds no bytes: the
// handle is on the very file that the name gives, whose name cannot then go.
HANDLE HoldImage(const Text& name, const ResourceBuffer& image) {
  HANDLE file = CreateFileA(name.Data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  uint8_t piece[512];
  int32_t at = 0;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, piece, sizeof piece, &read, nullptr) || read > static_cast<DWORD>(image.size - at)) break;
    if (read == 0) {
      if (at == image.size) return file;
      break;
    }
    DWORD same = 0;
    while (same < read && piece[same] == image.start[at + same]) same++;
    if (same < read) break;
    at += static_cast<int32_t>(read);
  }
  CloseHandle(file);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

void HandOverToCleanup(const Text& uninstallerPath) {
  ResourceBuffer image{};
  if (!image.LoadResourceCopy(kCleanupResourceId, "EXE")) return;
  int32_t fileArea = FindMarker(image, "FILEFILE");
  int32_t folderArea = FindMarker(image, "PATHPATH");
  // A destination too long for an area would run past it: no cleanup program
  // then, and Uninstal.exe and the folder stay.
  if (!FitsArea(image, fileArea, uninstallerPath) || !FitsArea(image, folderArea, destFolder)) {
    image.Release();
    return;
  }
  if (fileArea >= 0) uninstallerPath.CopyOutZ(image.start + fileArea);
  if (folderArea >= 0) destFolder.CopyOutZ(image.start + folderArea);

  // The program waits in the user's temporary folder, where every program of
  // the user can write, until the setup program ends, and then runs with its
  // rights. So it is held open from its check to its start: nobody can change
  // it in between (ExitProgram closes the handle once it has started it).
  Text folder = TempFolder();
  Text name;
  HANDLE file = CreateCleanupFile(folder, &name);
  if (file != INVALID_HANDLE_VALUE) {
    bool whole = WriteWhole(file, image);
    CloseHandle(file);
    HANDLE held = whole ? HoldImage(name, image) : INVALID_HANDLE_VALUE;
    // A broken or changed copy is not started. The name is the whole command
    // line, so it is quoted: unquoted, a temporary folder with a blank in it
    // ("C:\Documents and Settings\...") would let the system try
    // "C:\Documents.exe" and the like first.
    // It starts in the temporary folder: a program keeps its current folder in
    // use, and the one it would inherit is often the destination folder that it
    // is to remove (the uninstaller's shortcut starts it there).
    if (held != INVALID_HANDLE_VALUE) {
      pendingProgram = "\"" + name + "\"";
      pendingFolder = folder;
      pendingImage = held;
    } else {
      DeleteFileA(name.Data());
    }
  }
  image.Release();
}
