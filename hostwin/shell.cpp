// Host build: COM start and stop and a recorded shell link object.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "hostwin/codepage.h"
#include "hostwin/copy_text.h"
#include "hostwin/host_files.h"
#include "hostwin/host_shell.h"

namespace {

std::vector<HostShellCall> calls;
HostShellControl control;
int initCount = 0;
int objectCount = 0;

const GUID kClsidShellLink = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID kIidShellLinkA = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID kIidPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID kIidUnknown = {0x00000000, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void Record(const std::string& call, const std::string& text = "", long number = 0) {
  calls.push_back({call, text, number});
}

// UTF-16 back to the ANSI code page (the shortcut names come from ToWide).
std::string Narrow(LPCOLESTR wide) { return HostFromUtf16(HostAnsiCodePage(), wide); }

const char kMagic[] = "HOSTLNK";

// A shortcut file: the magic line, then the target, the working folder and the
// description, a line each. False when it cannot be written (a missing folder).
bool WriteShortcutFile(const std::string& windowsPath, const HostShortcut& shortcut) {
  std::ofstream out(HostPath(windowsPath.c_str()), std::ios::binary | std::ios::trunc);
  out << kMagic << '\n'
      << shortcut.target << '\n'
      << shortcut.workingDirectory << '\n'
      << shortcut.description << '\n';
  return out.good();
}

class ShellLink : public IShellLinkA, public IPersistFile {
 public:
  ShellLink() { objectCount++; }
  virtual ~ShellLink() { objectCount--; }

  // IUnknown, for both interfaces
  HRESULT QueryInterface(REFIID iid, void** object) override {
    Record("QueryInterface", HostGuidText(iid));
    *object = nullptr;
    if (control.failQueryInterface) return E_NOINTERFACE;
    if (SameGuid(iid, kIidPersistFile)) {
      *object = static_cast<IPersistFile*>(this);
    } else if (SameGuid(iid, kIidShellLinkA) || SameGuid(iid, kIidUnknown)) {
      *object = static_cast<IShellLinkA*>(this);
    } else {
      return E_NOINTERFACE;
    }
    refs++;
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    ULONG left = --refs;
    Record("Release", "", static_cast<long>(left));
    if (left == 0) delete this;
    return left;
  }

  // IShellLinkA
  HRESULT GetPath(LPSTR file, int cch, WIN32_FIND_DATAA* findData, DWORD) override {
    Record("GetPath", "", cch);
    if (findData) std::memset(findData, 0, sizeof *findData);
    HostCopyText(link.target, file, cch);
    return link.target.empty() ? S_FALSE : S_OK;
  }
  HRESULT GetIDList(void**) override { return E_FAIL; }
  HRESULT SetIDList(const void*) override { return E_FAIL; }
  HRESULT GetDescription(LPSTR name, int cch) override {
    HostCopyText(link.description, name, cch);
    return S_OK;
  }
  HRESULT SetDescription(LPCSTR name) override { return Remember("SetDescription", name, link.description); }
  HRESULT GetWorkingDirectory(LPSTR dir, int cch) override {
    Record("GetWorkingDirectory", "", cch);
    HostCopyText(link.workingDirectory, dir, cch);
    return S_OK;
  }
  HRESULT SetWorkingDirectory(LPCSTR dir) override {
    return Remember("SetWorkingDirectory", dir, link.workingDirectory);
  }
  HRESULT GetArguments(LPSTR args, int cch) override {
    HostCopyText("", args, cch);
    return S_OK;
  }
  HRESULT SetArguments(LPCSTR args) override {
    Record("SetArguments", args ? args : "");
    return S_OK;
  }
  HRESULT GetHotkey(WORD* hotkey) override {
    *hotkey = 0;
    return S_OK;
  }
  HRESULT SetHotkey(WORD hotkey) override {
    Record("SetHotkey", "", hotkey);
    return S_OK;
  }
  HRESULT GetShowCmd(int* showCmd) override {
    *showCmd = 1;
    return S_OK;
  }
  HRESULT SetShowCmd(int showCmd) override {
    Record("SetShowCmd", "", showCmd);
    return S_OK;
  }
  HRESULT GetIconLocation(LPSTR iconPath, int cch, int* icon) override {
    HostCopyText("", iconPath, cch);
    *icon = 0;
    return S_OK;
  }
  HRESULT SetIconLocation(LPCSTR iconPath, int icon) override {
    Record("SetIconLocation", iconPath ? iconPath : "", icon);
    return S_OK;
  }
  HRESULT SetRelativePath(LPCSTR, DWORD) override { return S_OK; }
  HRESULT Resolve(HWND, DWORD) override { return S_OK; }
  HRESULT SetPath(LPCSTR file) override { return Remember("SetPath", file, link.target); }

  // IPersistFile
  HRESULT GetClassID(CLSID* classId) override {
    *classId = kClsidShellLink;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(LPCOLESTR fileName, DWORD mode) override {
    std::string name = Narrow(fileName);
    Record("Load", name, static_cast<long>(mode));
    std::optional<HostShortcut> read = HostReadShortcut(name.c_str());
    if (!read) return STG_E_FILENOTFOUND;
    link = *read;
    return S_OK;
  }
  HRESULT Save(LPCOLESTR fileName, BOOL remember) override {
    std::string name = Narrow(fileName);
    Record("Save", name, remember);
    if (control.failSave) return E_FAIL;
    return WriteShortcutFile(name, link) ? S_OK : E_FAIL;
  }
  HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
  HRESULT GetCurFile(LPOLESTR* fileName) override {
    *fileName = nullptr;
    return E_FAIL;
  }

 private:
  // A recorded setter: the text (null as empty) goes into field.
  HRESULT Remember(const char* call, LPCSTR text, std::string& field) {
    field = text ? text : "";
    Record(call, field);
    return S_OK;
  }

  ULONG refs = 1;
  HostShortcut link;
};

}  // namespace

// ---- test controls

std::vector<HostShellCall>& HostShellCalls() { return calls; }

std::vector<HostShellCall> HostShellCallsOf(const std::string& call) {
  std::vector<HostShellCall> found;
  for (const HostShellCall& c : calls)
    if (c.call == call) found.push_back(c);
  return found;
}

void HostWriteShortcut(const char* windowsPath, const HostShortcut& shortcut) {
  WriteShortcutFile(windowsPath, shortcut);
}

std::optional<HostShortcut> HostReadShortcut(const char* windowsPath) {
  std::ifstream in(HostPath(windowsPath), std::ios::binary);
  std::string magic;
  if (!in || !std::getline(in, magic) || magic != kMagic) return std::nullopt;
  HostShortcut shortcut;
  if (!std::getline(in, shortcut.target) || !std::getline(in, shortcut.workingDirectory) ||
      !std::getline(in, shortcut.description))
    return std::nullopt;
  return shortcut;
}

HostShellControl& HostShell() { return control; }
int HostComInitCount() { return initCount; }
int HostShellObjectCount() { return objectCount; }

std::string HostGuidText(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

void HostResetShell() {
  calls.clear();
  control = HostShellControl();
  initCount = 0;
  objectCount = 0;  // objects a test left alive are forgotten
}

// ---- ole32

HRESULT CoInitialize(LPVOID) {
  // A thread that has COM already gets S_FALSE, which must be balanced as well.
  HRESULT result = initCount > 0 ? S_FALSE : control.coInitializeResult;
  Record("CoInitialize", "", result);
  if (SUCCEEDED(result)) initCount++;
  return result;
}

void CoUninitialize() {
  Record("CoUninitialize");
  if (initCount > 0) initCount--;
}

HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN, DWORD context, REFIID iid, LPVOID* object) {
  Record("CoCreateInstance", HostGuidText(classId) + " " + HostGuidText(iid), static_cast<long>(context));
  *object = nullptr;
  if (initCount == 0) return static_cast<HRESULT>(0x800401F0u);  // CO_E_NOTINITIALIZED
  if (control.failCreateInstance || !SameGuid(classId, kClsidShellLink)) return REGDB_E_CLASSNOTREG;
  if (SameGuid(iid, kIidShellLinkA) || SameGuid(iid, kIidUnknown)) {
    *object = static_cast<IShellLinkA*>(new ShellLink);
  } else if (SameGuid(iid, kIidPersistFile)) {
    *object = static_cast<IPersistFile*>(new ShellLink);
  } else {
    return E_NOINTERFACE;
  }
  return S_OK;
}
