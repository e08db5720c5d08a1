// Host build: files, folders, find, file times and attributes on POSIX.
// Paths: backslashes become slashes; "X:" at the start maps to the folder set for
// that drive (HostSetDriveRoot), so engine code can use Windows paths in tests.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hostwin/codepage.h"
#include "hostwin/handles.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "hostwin/host_journal.h"
#include "hostwin/processes.h"

namespace {

int64_t localOffset = 0;  // local time - UTC, 100 ns units
std::map<char, std::string> driveRoots;
char currentDrive = 0;
std::string tempPath = "/tmp/";
HostFileFaults faults;
std::set<char> fatDrives;
std::vector<HostMoveAtRestart> movesAtRestart;
int64_t freeBytes = -1;  // every drive's free bytes; -1: the host's

// 100 ns ticks between 1601-01-01 and 1970-01-01.
const int64_t kUnixEpoch = 116444736000000000LL;

struct FileObject;
std::set<FileObject*> openFiles;

struct FileObject : HostObject {
  int fd = -1;
  std::string path;
  char drive = 0;  // upper-case drive letter of the Windows path, 0 when none
  // What the handle may do and what it lets others do, and the file it is on.
  DWORD access = 0;
  DWORD share = 0;
  dev_t device = 0;
  ino_t inode = 0;
  FileObject() { openFiles.insert(this); }
  ~FileObject() override {
    if (fd >= 0) close(fd);
    openFiles.erase(this);
  }
};

struct FindObject : HostObject {
  std::string folder;    // host folder, ending in '/'
  std::string pattern;   // last component
  std::vector<std::string> names;
  size_t next = 0;
};

void SetError(int err) {
  switch (err) {
    case ENOENT: SetLastError(2); break;    // ERROR_FILE_NOT_FOUND
    case ENOTDIR: SetLastError(3); break;   // ERROR_PATH_NOT_FOUND
    case EACCES:
    case EPERM: SetLastError(5); break;     // ERROR_ACCESS_DENIED
    case EEXIST: SetLastError(183); break;  // ERROR_ALREADY_EXISTS
    case ENOTEMPTY: SetLastError(145); break;
    case ENOSPC: SetLastError(112); break;
    default: SetLastError(31); break;       // ERROR_GEN_FAILURE
  }
}

FILETIME ToFileTime(int64_t ticks) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(ticks);
  t.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return t;
}

int64_t Ticks(const FILETIME& t) {
  return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

FILETIME FromTimespec(const timespec& ts) {
  return ToFileTime(kUnixEpoch + static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100);
}

timespec ToTimespec(const FILETIME& t) {
  int64_t since = Ticks(t) - kUnixEpoch;
  timespec ts;
  ts.tv_sec = static_cast<time_t>(since / 10000000);
  ts.tv_nsec = static_cast<long>((since % 10000000) * 100);
  if (ts.tv_nsec < 0) {
    ts.tv_nsec += 1000000000;
    ts.tv_sec -= 1;
  }
  return ts;
}

DWORD AttributesOf(const struct stat& st) {
  DWORD a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  return a;
}

bool Fail(int& counter) {
  if (counter <= 0) return false;
  return --counter == 0;
}

// Sharing modes as Windows applies them between the handles of one file: an
// open is refused (ERROR_SHARING_VIOLATION) when it asks for what an open
// handle does not share, or does not share what an open handle already does.
// Deleting and renaming ask for DELETE and share everything.
const DWORD kDeleteAccess = 0x00010000;

bool Conflicts(DWORD access, DWORD share, DWORD otherAccess, DWORD otherShare) {
  auto denies = [](DWORD wants, DWORD shares) {
    return ((wants & GENERIC_READ) && !(shares & FILE_SHARE_READ)) ||
           ((wants & GENERIC_WRITE) && !(shares & FILE_SHARE_WRITE)) ||
           ((wants & kDeleteAccess) && !(shares & FILE_SHARE_DELETE));
  };
  return denies(access, otherShare) || denies(otherAccess, share);
}

bool SharingAllows(const struct stat& st, DWORD access, DWORD share) {
  for (FileObject* file : openFiles)
    if (file->device == st.st_dev && file->inode == st.st_ino && Conflicts(access, share, file->access, file->share))
      return false;
  return true;
}

}  // namespace

std::string HostPath(const char* windowsPath) {
  std::string p = windowsPath ? windowsPath : "";
  // "\x" is x at the root of the current drive, when a test has set one.
  if (currentDrive && p.size() >= 1 && p[0] == '\\' && (p.size() == 1 || p[1] != '\\'))
    p = std::string(1, currentDrive) + ":" + p;
  // A double-byte character whose second byte is 0x5C is a letter, not a separator.
  for (size_t i = 0; i < p.size(); i += HostCharSize(p, i))
    if (p[i] == '\\') p[i] = '/';
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
    auto it = driveRoots.find(drive);
    std::string root = it == driveRoots.end() ? std::string("/") : it->second;
    std::string rest = p.substr(2);
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    if (!root.empty() && root.back() != '/') root += '/';
    p = root + rest;
  }
  return p;
}

void HostSetDriveRoot(char drive, const std::string& folder) {
  driveRoots[static_cast<char>(std::toupper(static_cast<unsigned char>(drive)))] = folder;
}

void HostSetCurrentDrive(char drive) { currentDrive = drive; }

void HostSetFatDrive(char drive, bool fat) {
  char d = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (fat)
    fatDrives.insert(d);
  else
    fatDrives.erase(d);
}

// The drive a Windows path lies on: its letter, or the current drive for "\x".
static char DriveOf(const char* windowsPath) {
  std::string p = windowsPath ? windowsPath : "";
  if (p.size() >= 2 && p[1] == ':') return static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
  if (!p.empty() && p[0] == '\\' && (p.size() == 1 || p[1] != '\\')) return currentDrive;
  return 0;
}

// A last-write time as a FAT drive keeps it: in local time, rounded up to an
// even second.
static FILETIME FatWriteTime(const FILETIME& utc) {
  const int64_t kStep = 20000000;
  int64_t local = Ticks(utc) + localOffset;
  int64_t over = local % kStep;
  if (over != 0) local += kStep - over;
  return ToFileTime(local - localOffset);
}
void HostSetTempPath(const std::string& path) { tempPath = path; }
void HostSetFreeBytes(int64_t bytes) { freeBytes = bytes; }
void HostSetLocalTimeOffset(int64_t offset100ns) { localOffset = offset100ns; }
HostFileFaults& HostFaults() { return faults; }

int HostOpenFileCount() { return static_cast<int>(openFiles.size()); }

void HostCloseAllFiles() {
  std::set<FileObject*> files = openFiles;
  for (FileObject* file : files) CloseHandle(HostHandle(file));
}

void HostResetFiles() {
  localOffset = 0;
  driveRoots.clear();
  currentDrive = 0;
  tempPath = "/tmp/";
  faults = HostFileFaults();
  freeBytes = -1;
  HostChangeJournal().clear();
  fatDrives.clear();
  movesAtRestart.clear();
}

std::vector<HostMoveAtRestart>& HostMovesAtRestart() { return movesAtRestart; }

// The object for a handle on the file at path, which st describes.
static HANDLE OpenedFile(int fd, const std::string& path, LPCSTR fileName, DWORD access, DWORD share,
                         const struct stat& st) {
  auto* file = new FileObject;
  file->fd = fd;
  file->path = path;
  file->drive = DriveOf(fileName);
  file->access = access;
  file->share = share;
  file->device = st.st_dev;
  file->inode = st.st_ino;
  HostRegisterObject(file);
  return HostHandle(file);
}

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE) {
  if (Fail(faults.failCreate)) {
    SetLastError(5);
    return INVALID_HANDLE_VALUE;
  }
  std::string path = HostPath(fileName);
  if (faults.beforeCreate) faults.beforeCreate(path);
  int flags = 0;
  if ((access & GENERIC_READ) && (access & GENERIC_WRITE)) flags = O_RDWR;
  else if (access & GENERIC_WRITE) flags = O_WRONLY;
  else flags = O_RDONLY;
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: break;
  }
  // CREATE_NEW takes nothing that stands at the name: no file, no link, not
  // even one that leads nowhere.
  struct stat st;
  if (disposition == CREATE_NEW && lstat(path.c_str(), &st) == 0) {
    SetLastError(80);  // ERROR_FILE_EXISTS
    return INVALID_HANDLE_VALUE;
  }
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, not what it leads to; a
  // symbolic link holds no bytes of its own.
  if ((flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (!SharingAllows(st, access, share)) {
      SetLastError(32);
      return INVALID_HANDLE_VALUE;
    }
    SetLastError(0);
    return OpenedFile(-1, path, fileName, access, share, st);
  }
  bool existed = stat(path.c_str(), &st) == 0;
  if (existed) {
    if (S_ISDIR(st.st_mode)) {
      SetLastError(5);
      return INVALID_HANDLE_VALUE;
    }
    // A read-only file cannot be opened for writing, even by its owner.
    if ((access & GENERIC_WRITE) && !(st.st_mode & S_IWUSR)) {
      SetLastError(5);
      return INVALID_HANDLE_VALUE;
    }
    if (((access & GENERIC_WRITE) && faults.lockedPath == path) || !SharingAllows(st, access, share)) {
      SetLastError(32);  // ERROR_SHARING_VIOLATION
      return INVALID_HANDLE_VALUE;
    }
  }
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(errno);
    return INVALID_HANDLE_VALUE;
  }
  fstat(fd, &st);
  HANDLE handle = OpenedFile(fd, path, fileName, access, share, st);
  // As on Windows: CREATE_ALWAYS and OPEN_ALWAYS tell that the file was there.
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? 183 : 0);
  return handle;
}

static FileObject* FileOf(HANDLE handle) { return dynamic_cast<FileObject*>(HostObjectOf(handle)); }

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD done, LPVOID) {
  FileObject* file = FileOf(handle);
  if (done) *done = 0;
  if (!file) {
    SetLastError(6);
    return FALSE;
  }
  if (Fail(faults.failRead)) {
    SetLastError(23);  // ERROR_CRC
    return FALSE;
  }
  if (Fail(faults.shortRead) && count > 0) count--;
  if (file->fd < 0) return TRUE;  // a link opened itself: no bytes
  DWORD total = 0;
  while (total < count) {
    ssize_t n = read(file->fd, static_cast<char*>(buffer) + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(errno);
      if (done) *done = total;
      return FALSE;
    }
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD done, LPVOID) {
  FileObject* file = FileOf(handle);
  if (done) *done = 0;
  if (!file) {
    SetLastError(6);
    return FALSE;
  }
  if (Fail(faults.failWrite)) {
    SetLastError(112);  // ERROR_DISK_FULL
    return FALSE;
  }
  if (Fail(faults.shortWrite) && count > 0) count--;
  DWORD total = 0;
  while (total < count) {
    ssize_t n = write(file->fd, static_cast<const char*>(buffer) + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(errno);
      if (done) *done = total;
      return FALSE;
    }
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  FileObject* file = FileOf(handle);
  if (!file) {
    SetLastError(6);
    return FALSE;
  }
  return fsync(file->fd) == 0 ? TRUE : FALSE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
  FileObject* file = FileOf(handle);
  if (!file) {
    SetLastError(6);
    return INVALID_SET_FILE_POINTER;
  }
  if (Fail(faults.failSeek)) {
    SetLastError(25);  // ERROR_SEEK
    return INVALID_SET_FILE_POINTER;
  }
  int64_t offset = distanceHigh ? (static_cast<int64_t>(*distanceHigh) << 32) | static_cast<uint32_t>(distance)
                                : static_cast<int64_t>(distance);
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  off_t result = lseek(file->fd, static_cast<off_t>(offset), whence);
  if (result < 0) {
    SetLastError(131);  // ERROR_NEGATIVE_SEEK
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(result) >> 32);
  SetLastError(0);
  return static_cast<DWORD>(result);
}

DWORD GetFileSize(HANDLE handle, LPDWORD high) {
  FileObject* file = FileOf(handle);
  struct stat st;
  if (!file || fstat(file->fd, &st) != 0) return 0xffffffffu;
  if (high) *high = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
  return static_cast<DWORD>(st.st_size);
}

BOOL SetFileTime(HANDLE handle, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  FileObject* file = FileOf(handle);
  if (!file) return FALSE;
  timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_nsec = UTIME_OMIT;
  if (lastAccess) times[0] = ToTimespec(*lastAccess);
  if (lastWrite) times[1] = ToTimespec(fatDrives.count(file->drive) ? FatWriteTime(*lastWrite) : *lastWrite);
  if (futimens(file->fd, times) != 0) {
    SetError(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE handle, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  FileObject* file = FileOf(handle);
  struct stat st;
  if (!file || fstat(file->fd, &st) != 0) return FALSE;
  if (creation) *creation = FromTimespec(st.st_mtim);
  if (lastAccess) *lastAccess = FromTimespec(st.st_atim);
  if (lastWrite) *lastWrite = FromTimespec(st.st_mtim);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc) {
  *utc = ToFileTime(Ticks(*local) - localOffset);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local) {
  *local = ToFileTime(Ticks(*utc) + localOffset);
  return TRUE;
}

// What FindFirstFileA and GetFileAttributesExA tell of the entry at path (lstat'ed).
// A symbolic link is a reparse point, as Windows reports it without following it;
// one to a folder stands for a junction.
static WIN32_FILE_ATTRIBUTE_DATA AttributeDataOf(const std::string& path, const struct stat& st) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  info.dwFileAttributes = AttributesOf(st);
  struct stat target;
  if (S_ISLNK(st.st_mode))
    info.dwFileAttributes = FILE_ATTRIBUTE_REPARSE_POINT | (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)
                                                                ? FILE_ATTRIBUTE_DIRECTORY
                                                                : FILE_ATTRIBUTE_ARCHIVE);
  info.ftCreationTime = FromTimespec(st.st_mtim);
  info.ftLastAccessTime = FromTimespec(st.st_atim);
  info.ftLastWriteTime = FromTimespec(st.st_mtim);
  info.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
  info.nFileSizeLow = static_cast<DWORD>(st.st_size);
  return info;
}

// The attributes of the entry itself: a link's, not its target's.
DWORD GetFileAttributesA(LPCSTR fileName) {
  std::string path = HostPath(fileName);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    SetError(errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributeDataOf(path, st).dwFileAttributes;
}

BOOL WINAPI GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID data) {
  if (level != GetFileExInfoStandard || !data) {
    SetLastError(87);  // ERROR_INVALID_PARAMETER
    return FALSE;
  }
  // Wildcards are no names here (FindFirstFileA would match them).
  std::string path = HostPath(fileName);
  struct stat st;
  if (path.find_first_of("*?") != std::string::npos) {
    SetLastError(123);  // ERROR_INVALID_NAME
    return FALSE;
  }
  if (lstat(path.c_str(), &st) != 0) {
    SetError(errno);
    return FALSE;
  }
  *static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(data) = AttributeDataOf(path, st);
  return TRUE;
}

BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes) {
  std::string path = HostPath(fileName);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetError(errno);
    return FALSE;
  }
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
  if (chmod(path.c_str(), mode) != 0) {
    SetError(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
  std::string path = HostPath(fileName);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    SetError(errno);
    return FALSE;
  }
  // As on Windows: folders and read-only files are not deleted, nor a file that
  // an open handle keeps from being deleted. A link to a folder stands for a
  // junction, which is a folder to DeleteFileA: only RemoveDirectoryA takes it.
  struct stat target;
  bool junction = S_ISLNK(st.st_mode) && stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  if (S_ISDIR(st.st_mode) || junction || !(st.st_mode & S_IWUSR) || faults.lockedPath == path) {
    SetLastError(5);
    return FALSE;
  }
  if (!SharingAllows(st, kDeleteAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
    SetLastError(32);  // ERROR_SHARING_VIOLATION
    return FALSE;
  }
  if (unlink(path.c_str()) != 0) {
    SetError(errno);
    return FALSE;
  }
  HostChangeJournal().push_back(std::string("delete file ") + fileName);
  return TRUE;
}

// A rename asks for DELETE on the file; an existing target is replaced only when
// asked for. A move that waits for the restart is recorded (HostMovesAtRestart);
// Windows 95 does not have it.
BOOL MoveFileExA(LPCSTR existingName, LPCSTR newName, DWORD flags) {
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) {
    if (HostIsWindows95Kernel()) {
      SetLastError(120);  // ERROR_CALL_NOT_IMPLEMENTED
      return FALSE;
    }
    movesAtRestart.push_back({existingName ? existingName : "", newName ? newName : ""});
    return TRUE;
  }
  std::string from = HostPath(existingName), to = HostPath(newName);
  struct stat st, target;
  if (lstat(from.c_str(), &st) != 0) {
    SetError(errno);
    return FALSE;
  }
  if (faults.lockedPath == from ||
      !SharingAllows(st, kDeleteAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
    SetLastError(32);  // ERROR_SHARING_VIOLATION
    return FALSE;
  }
  if (lstat(to.c_str(), &target) == 0) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(target.st_mode) || S_ISDIR(st.st_mode)) {
      SetLastError(183);  // ERROR_ALREADY_EXISTS
      return FALSE;
    }
    if (!(target.st_mode & S_IWUSR) || faults.lockedPath == to) {
      SetLastError(5);
      return FALSE;
    }
    if (!SharingAllows(target, kDeleteAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
      SetLastError(32);
      return FALSE;
    }
  }
  if (rename(from.c_str(), to.c_str()) != 0) {
    SetError(errno);
    return FALSE;
  }
  HostChangeJournal().push_back(std::string("move ") + existingName + " to " + newName);
  return TRUE;
}

BOOL MoveFileA(LPCSTR existingName, LPCSTR newName) { return MoveFileExA(existingName, newName, 0); }

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES) {
  if (mkdir(HostPath(pathName).c_str(), 0755) != 0) {
    SetError(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR pathName) {
  std::string path = HostPath(pathName);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // A process keeps its current folder open without sharing its deletion.
  if (HostFolderInUse(path)) {
    SetLastError(32);  // ERROR_SHARING_VIOLATION
    return FALSE;
  }
  // A junction goes as on Windows, whatever its target holds (a link to a folder
  // stands for one here).
  struct stat st, target;
  bool junction = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && stat(path.c_str(), &target) == 0 &&
                  S_ISDIR(target.st_mode);
  if ((junction ? unlink(path.c_str()) : rmdir(path.c_str())) != 0) {
    SetError(errno);
    return FALSE;
  }
  HostChangeJournal().push_back(std::string("remove folder ") + pathName);
  return TRUE;
}

static bool FillFindData(FindObject* find, LPWIN32_FIND_DATAA data) {
  while (find->next < find->names.size()) {
    const std::string& name = find->names[find->next++];
    struct stat st;
    if (lstat((find->folder + name).c_str(), &st) != 0) continue;
    std::memset(data, 0, sizeof *data);
    WIN32_FILE_ATTRIBUTE_DATA info = AttributeDataOf(find->folder + name, st);
    data->dwFileAttributes = info.dwFileAttributes;
    data->ftCreationTime = info.ftCreationTime;
    data->ftLastAccessTime = info.ftLastAccessTime;
    data->ftLastWriteTime = info.ftLastWriteTime;
    data->nFileSizeHigh = info.nFileSizeHigh;
    data->nFileSizeLow = info.nFileSizeLow;
    std::strncpy(data->cFileName, name.c_str(), MAX_PATH - 1);
    return true;
  }
  return false;
}

HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA data) {
  std::string path = HostPath(fileName);
  size_t slash = path.rfind('/');
  auto* find = new FindObject;
  find->folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  find->pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  if (find->pattern.find_first_of("*?") == std::string::npos) {
    find->names.push_back(find->pattern);
  } else {
    // "*.*" matches every name, as on Windows.
    std::string pattern = find->pattern == "*.*" ? "*" : find->pattern;
    if (DIR* dir = opendir(find->folder.c_str())) {
      find->names = {".", ".."};
      while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0)
          find->names.push_back(name);
      }
      closedir(dir);
    }
  }
  if (!FillFindData(find, data)) {
    delete find;
    SetLastError(2);
    return INVALID_HANDLE_VALUE;
  }
  HostRegisterObject(find);
  return HostHandle(find);
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
  auto* find = dynamic_cast<FindObject*>(HostObjectOf(handle));
  if (!find || !FillFindData(find, data)) {
    SetLastError(18);  // ERROR_NO_MORE_FILES
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  if (!dynamic_cast<FindObject*>(HostObjectOf(handle))) return FALSE;
  return CloseHandle(handle);
}

DWORD GetTempPathA(DWORD length, LPSTR buffer) {
  if (tempPath.size() + 1 > length) return static_cast<DWORD>(tempPath.size() + 1);
  std::memcpy(buffer, tempPath.c_str(), tempPath.size() + 1);
  return static_cast<DWORD>(tempPath.size());
}

DWORD GetFullPathNameA(LPCSTR fileName, DWORD length, LPSTR buffer, LPSTR* filePart) {
  std::string name = fileName ? fileName : "";
  if (name.size() + 1 > length) return static_cast<DWORD>(name.size() + 1);
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  if (filePart) {
    size_t last = HostLastSeparator(name);
    *filePart = last == std::string::npos ? buffer : buffer + last + 1;
  }
  return static_cast<DWORD>(name.size());
}

BOOL GetDiskFreeSpaceA(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                       LPDWORD totalClusters) {
  struct statvfs vfs;
  if (statvfs(HostPath(root).c_str(), &vfs) != 0) return FALSE;
  *sectorsPerCluster = 8;
  *bytesPerSector = 512;
  uint64_t clusters = (freeBytes >= 0 ? static_cast<uint64_t>(freeBytes) : static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize) / 4096;
  *freeClusters = clusters > 0xffffffffu ? 0xffffffffu : static_cast<DWORD>(clusters);
  uint64_t total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize / 4096;
  *totalClusters = total > 0xffffffffu ? 0xffffffffu : static_cast<DWORD>(total);
  return TRUE;
}

BOOL GetDiskFreeSpaceExA(LPCSTR directory, PULARGE_INTEGER toCaller, PULARGE_INTEGER total,
                         PULARGE_INTEGER totalFree) {
  struct statvfs vfs;
  if (statvfs(HostPath(directory).c_str(), &vfs) != 0) return FALSE;
  if (toCaller) toCaller->QuadPart = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  if (total) total->QuadPart = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  if (totalFree) totalFree->QuadPart = static_cast<uint64_t>(vfs.f_bfree) * vfs.f_frsize;
  if (freeBytes >= 0) {
    if (toCaller) toCaller->QuadPart = static_cast<uint64_t>(freeBytes);
    if (totalFree) totalFree->QuadPart = static_cast<uint64_t>(freeBytes);
  }
  return TRUE;
}
