// Host build: starting programs and current folders. Nothing is started on the
// host; CreateProcessA records what would run, and where. On Windows a process
// keeps its current folder open, so that folder cannot be removed while the
// process runs: RemoveDirectoryA asks HostFolderInUse.
#include <sys/stat.h>

#include "hostwin/handles.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "hostwin/processes.h"

namespace {

std::vector<HostProcess> started;
std::string ownFolder;  // the caller's current folder (Windows path); empty: none set

struct ProcessObject : HostObject {};

// The host path of a folder, without a separator at its end, for comparing.
std::string FolderKey(const std::string& windowsFolder) {
  std::string path = HostPath(windowsFolder.c_str());
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::vector<HostProcess>& HostStartedPrograms() { return started; }

void HostContinueAsProcess(size_t index) {
  ownFolder = started.at(index).currentFolder;
  started.at(index).running = false;  // it is the caller now
}

bool HostFolderInUse(const std::string& hostFolder) {
  std::string key = hostFolder;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  if (!ownFolder.empty() && FolderKey(ownFolder) == key) return true;
  for (const HostProcess& p : started)
    if (p.running && !p.currentFolder.empty() && FolderKey(p.currentFolder) == key) return true;
  return false;
}

void HostSetCurrentFolder(const std::string& path) { ownFolder = path; }

const std::string& HostCurrentFolder() { return ownFolder; }

void HostResetProcesses() {
  started.clear();
  ownFolder.clear();
}

BOOL SetCurrentDirectoryA(LPCSTR pathName) {
  struct stat st;
  if (!pathName || stat(HostPath(pathName).c_str(), &st) != 0) {
    SetLastError(2);  // ERROR_FILE_NOT_FOUND
    return FALSE;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(267);  // ERROR_DIRECTORY
    return FALSE;
  }
  ownFolder = pathName;
  return TRUE;
}

BOOL CreateProcessA(LPCSTR, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID,
                    LPCSTR currentDirectory, LPSTARTUPINFOA, LPPROCESS_INFORMATION info) {
  // Without a current folder of its own the program inherits the caller's.
  started.push_back({commandLine ? commandLine : "", currentDirectory ? currentDirectory : ownFolder, true});
  auto* process = new ProcessObject;
  auto* thread = new ProcessObject;
  HostRegisterObject(process);
  HostRegisterObject(thread);
  info->hProcess = HostHandle(process);
  info->hThread = HostHandle(thread);
  info->dwProcessId = 100;
  info->dwThreadId = 101;
  return TRUE;
}
