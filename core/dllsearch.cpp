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

bool LoadCommonControls(CommonControls* controls) {
  static const char kName[] = "\\COMCTL32.DLL";
  char path[MAX_PATH + sizeof kName];
  UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  for (UINT i = 0; i < sizeof kName; i++) path[length + i] = kName[i];
  HMODULE module = LoadLibraryA(path);
  if (!module) return false;
  controls->initCommonControls = ProcAddress<InitCommonControlsProc>(module, "InitCommonControls");
  controls->imageListLoadImage = ProcAddress<ImageListLoadImageProc>(module, "ImageList_LoadImageA");
  return controls->initCommonControls && controls->imageListLoadImage;
}
