// Host build: modules and the search for DLLs, as Windows documents it.
//
// A name of one of the KnownDLLs always gives the system folder's copy. Any other
// name (no path) is searched in the program's folder first, then in the system
// folder, then in the current folder; a copy found earlier wins, so a file planted
// beside the program is what a load by name gets. SetDefaultDllDirectories with
// LOAD_LIBRARY_SEARCH_SYSTEM32 leaves only the system folder, SetDllDirectoryA("")
// takes the current folder out. A full path loads exactly that file. A name that
// is already loaded gives the loaded module again. The system folder holds the
// system DLLs without files on the host; other DLLs are files of the sandbox.
#include <strings.h>

#include <string>
#include <vector>

#include "hostwin/codepage.h"
#include "hostwin/host_control.h"
#include "hostwin/processes.h"

namespace {

const char kSystemFolder[] = "C:\\WINDOWS\\system32";
const char* const kKnownDlls[] = {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "ADVAPI32.DLL",
                                  "SHELL32.DLL",  "OLE32.DLL",  "COMDLG32.DLL", "OLEAUT32.DLL"};
const char* const kOtherSystemDlls[] = {"COMCTL32.DLL",  "VERSION.DLL", "UXTHEME.DLL", "DWMAPI.DLL",
                                        "PROPSYS.DLL",   "CRYPTBASE.DLL", "USERENV.DLL", "PROFAPI.DLL",
                                        "WINMM.DLL",     "MSIMG32.DLL", "OLEACC.DLL"};

const DWORD kSearchApplicationDir = 0x200, kSearchUserDirs = 0x400, kSearchSystem32 = 0x800,
            kSearchDefaultDirs = 0x1000;

HMODULE const kOwnModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));

struct Module {
  std::string path;  // the Windows path it came from
  std::string name;  // its file name, upper-cased
  bool system;
};
std::vector<Module> modules;  // modules[0] is KERNEL32.DLL, always loaded

DWORD defaultDirectories = 0;  // SetDefaultDllDirectories; 0: the standard search
bool currentFolderSearched = true;
bool noDefaultDllDirectories = false;
bool windows95Kernel = false;

HMODULE HandleOf(size_t index) {
  return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x10000000 + 0x10000 * index));
}

const Module* ModuleOf(HMODULE handle) {
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value < 0x10000000 || value % 0x10000 != 0) return nullptr;
  size_t index = (value - 0x10000000) / 0x10000;
  return index < modules.size() ? &modules[index] : nullptr;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string FileName(const std::string& path) {
  size_t slash = HostLastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Folder(const std::string& path) {
  size_t slash = HostLastSeparator(path);
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool InList(const std::string& name, const char* const* list, size_t count) {
  for (size_t i = 0; i < count; i++)
    if (name == list[i]) return true;
  return false;
}

bool IsKnownDll(const std::string& name) { return InList(name, kKnownDlls, sizeof kKnownDlls / sizeof *kKnownDlls); }

bool IsSystemDll(const std::string& name) {
  return IsKnownDll(name) || InList(name, kOtherSystemDlls, sizeof kOtherSystemDlls / sizeof *kOtherSystemDlls);
}

bool IsFile(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

HMODULE Load(const std::string& path, const std::string& name, bool system) {
  for (size_t i = 0; i < modules.size(); i++)
    if (strcasecmp(modules[i].path.c_str(), path.c_str()) == 0) return HandleOf(i);
  modules.push_back({path, name, system});
  return HandleOf(modules.size() - 1);
}

// The module that folder\name stands for, or null when the folder has none.
HMODULE LoadFrom(const std::string& folder, const std::string& name) {
  if (strcasecmp(folder.c_str(), kSystemFolder) == 0)
    return IsSystemDll(name) ? Load(std::string(kSystemFolder) + "\\" + name, name, true) : nullptr;
  std::string path = folder + "\\" + name;
  return IsFile(path) ? Load(path, name, false) : nullptr;
}

std::string ProgramFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return n ? Folder(std::string(path, n)) : std::string();
}

void InitCommonControlsOnHost() {}

HIMAGELIST ImageListLoadImageOnHost(HINSTANCE, LPCSTR, int, int, COLORREF, UINT, UINT) {
  return reinterpret_cast<HIMAGELIST>(static_cast<uintptr_t>(0x5000));
}

template <typename F>
FARPROC Proc(F* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

}  // namespace

// ---- test controls

std::vector<std::string> HostLoadedModules() {
  std::vector<std::string> paths;
  for (size_t i = 1; i < modules.size(); i++) paths.push_back(modules[i].path);
  return paths;
}

void HostSetNoDefaultDllDirectories(bool missing) { noDefaultDllDirectories = missing; }
void HostSetWindows95Kernel(bool old) { windows95Kernel = old; }

void HostResetModules() {
  modules.assign(1, Module{std::string(kSystemFolder) + "\\KERNEL32.DLL", "KERNEL32.DLL", true});
  defaultDirectories = 0;
  currentFolderSearched = true;
  noDefaultDllDirectories = false;
  windows95Kernel = false;
}

// ---- modules

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return kOwnModule;
  if (modules.empty()) HostResetModules();
  std::string wanted = Upper(FileName(name));
  if (wanted.find('.') == std::string::npos) wanted += ".DLL";
  for (size_t i = 0; i < modules.size(); i++)
    if (modules[i].name == wanted) return HandleOf(i);
  SetLastError(126);  // ERROR_MOD_NOT_FOUND
  return nullptr;
}

HMODULE LoadLibraryA(LPCSTR fileName) {
  if (modules.empty()) HostResetModules();
  std::string given = fileName ? fileName : "";
  std::string name = Upper(FileName(given));
  if (name.find('.') == std::string::npos) name += ".DLL";
  HMODULE found = nullptr;
  if (given.find_first_of("\\/") != std::string::npos) {
    found = LoadFrom(Folder(given), name);
  } else if (IsKnownDll(name)) {
    found = LoadFrom(kSystemFolder, name);
  } else if ((found = GetModuleHandleA(name.c_str())) == nullptr) {
    bool programFolder = defaultDirectories == 0 || (defaultDirectories & (kSearchApplicationDir | kSearchDefaultDirs));
    bool systemFolder = defaultDirectories == 0 || (defaultDirectories & (kSearchSystem32 | kSearchDefaultDirs));
    bool current = defaultDirectories == 0 && currentFolderSearched;
    if (programFolder) found = LoadFrom(ProgramFolder(), name);
    if (!found && systemFolder) found = LoadFrom(kSystemFolder, name);
    if (!found && current && !HostCurrentFolder().empty()) found = LoadFrom(HostCurrentFolder(), name);
  }
  if (!found) SetLastError(126);
  return found;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  const Module* m = ModuleOf(module);
  std::string wanted = name && (reinterpret_cast<uintptr_t>(name) >> 16) ? name : "";
  if (m && m->system && m->name == "KERNEL32.DLL") {
    if (wanted == "GetDiskFreeSpaceExA" && !windows95Kernel) return Proc(&GetDiskFreeSpaceExA);
    if (wanted == "GetFileAttributesExA" && !windows95Kernel) return Proc(&GetFileAttributesExA);
    // Windows 95 has neither of the DLL search calls; SetDllDirectoryA came before
    // SetDefaultDllDirectories.
    if (wanted == "SetDefaultDllDirectories" && !noDefaultDllDirectories && !windows95Kernel)
      return Proc(&SetDefaultDllDirectories);
    if (wanted == "SetDllDirectoryA" && !windows95Kernel) return Proc(&SetDllDirectoryA);
  }
  if (m && m->system && m->name == "COMCTL32.DLL") {
    if (wanted == "InitCommonControls") return Proc(&InitCommonControlsOnHost);
    if (wanted == "ImageList_LoadImageA") return Proc(&ImageListLoadImageOnHost);
  }
  SetLastError(127);  // ERROR_PROC_NOT_FOUND
  return nullptr;
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  UINT length = sizeof kSystemFolder - 1;
  if (!buffer || size <= length) return length + 1;
  for (UINT i = 0; i <= length; i++) buffer[i] = kSystemFolder[i];
  return length;
}

BOOL SetDefaultDllDirectories(DWORD flags) {
  const DWORD known = kSearchApplicationDir | kSearchUserDirs | kSearchSystem32 | kSearchDefaultDirs;
  if (flags == 0 || (flags & ~known)) {
    SetLastError(87);  // ERROR_INVALID_PARAMETER
    return FALSE;
  }
  defaultDirectories = flags;
  return TRUE;
}

BOOL SetDllDirectoryA(LPCSTR path) {
  // NULL puts the standard search back; "" (or a folder, not modelled) takes the
  // current folder out.
  currentFolderSearched = path == nullptr;
  return TRUE;
}
