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

// The first "~TEMP<n>.EXE" of folder for n = 0 to 999 that does not exist; 999
// when all do.
Text CleanupFileName(const Text& folder) {
  Text name;
  for (int32_t n = 0; n <= 999; n++) {
    Text number;
    number.SetNumber(n);
    name = folder + "~TEMP" + number + ".EXE";
    if (GetFileAttributesA(name.Data()) == INVALID_FILE_ATTRIBUTES) break;
  }
  return name;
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

  Text folder = TempFolder();
  Text name = CleanupFileName(folder);
  HANDLE file =
      CreateFileA(name.Data(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    bool whole = WriteFile(file, image.start, static_cast<DWORD>(image.size), &written, nullptr) &&
                 written == static_cast<DWORD>(image.size);
    CloseHandle(file);
    // A broken copy would not start: no pending program then. The name is the
    // whole command line, so it is quoted: unquoted, a temporary folder with a
    // blank in it ("C:\Documents and Settings\...") would let the system try
    // "C:\Documents.exe" and the like first.
    // It starts in the temporary folder: a program keeps its current folder in
    // use, and the one it would inherit is often the destination folder that it
    // is to remove (the uninstaller's shortcut starts it there).
    if (whole) {
      pendingProgram = "\"" + name + "\"";
      pendingFolder = folder;
    } else {
      DeleteFileA(name.Data());
    }
  }
  image.Release();
}
