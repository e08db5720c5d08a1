#include "core/dllsearch.h"

namespace {

typedef BOOL(WINAPI* SetDefaultDllDirectoriesProc)(DWORD flags);
typedef BOOL(WINAPI* SetDllDirectoryProc)(LPCSTR path);

}  // namespace

void RestrictDllSearch() {
  HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  if (!kernel) return;
  SetDefaultDllDirectoriesProc setDefault =
      ProcAddress<SetDefaultDllDirectoriesProc>(kernel, "SetDefaultDllDirectories");
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  SetDllDirectoryProc setDirectory = ProcAddress<SetDllDirectoryProc>(kernel, "SetDllDirectoryA");
  if (setDirectory) setDirectory("");
}

HMODULE LoadSystemLibrary(const char* fileName) {
  char path[MAX_PATH + 1];
  UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  path[length++] = '\\';
  for (; *fileName; fileName++) {
    if (length >= MAX_PATH - 1) return nullptr;
    path[length++] = *fileName;
  }
  path[length] = 0;
  return LoadLibraryA(path);
}

bool LoadCommonControls(CommonControls* controls) {
  HMODULE module = LoadSystemLibrary("COMCTL32.DLL");
  if (!module) return false;
  controls->initCommonControls = ProcAddress<InitCommonControlsProc>(module, "InitCommonControls");
  controls->imageListLoadImage = ProcAddress<ImageListLoadImageProc>(module, "ImageList_LoadImageA");
  return controls->initCommonControls && controls->imageListLoadImage;
}
