#include "engine/shortcuts.h"

#include "core/platform_shell.h"

namespace {

// The shell link object and its two interfaces.
const GUID kClsidShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID kIidShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID kIidPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

enum { kNameUnits = 512, kTextRoom = 512 };

// A link object with its file interface, between CoInitialize and CoUninitialize.
struct LinkObject {
  IShellLinkA* link;
  IPersistFile* file;
};

// S_FALSE means COM was already started on this thread: usable, and it must be
// balanced by CoUninitialize like S_OK.
bool OpenLinkObject(LinkObject* object) {
  if (FAILED(CoInitialize(nullptr))) return false;
  void* link = nullptr;
  if (FAILED(CoCreateInstance(kClsidShellLink, nullptr, CLSCTX_INPROC_SERVER, kIidShellLinkA, &link))) {
    CoUninitialize();
    return false;
  }
  object->link = static_cast<IShellLinkA*>(link);
  void* file = nullptr;
  if (FAILED(object->link->QueryInterface(kIidPersistFile, &file))) {
    object->link->Release();
    CoUninitialize();
    return false;
  }
  object->file = static_cast<IPersistFile*>(file);
  return true;
}

void CloseLinkObject(LinkObject* object) {
  object->file->Release();
  object->link->Release();
  CoUninitialize();
}

// The file name for Save and Load; false when it does not fit the 512 units.
bool WideName(const Text& name, WCHAR* wide) {
  if (name.Length() >= kNameUnits) return false;
  name.ToWide(wide);
  return true;
}

}  // namespace

void MakeShortcuts(const Shortcut* shortcuts, int count) {
  LinkObject object;
  if (!OpenLinkObject(&object)) return;
  for (int i = 0; i < count; i++) {
    const Shortcut& s = shortcuts[i];
    object.link->SetPath(s.target.Data());
    object.link->SetDescription(s.description.Data());
    object.link->SetWorkingDirectory(s.workingDirectory.Data());
    WCHAR wide[kNameUnits];
    if (WideName(s.file, wide)) object.file->Save(wide, TRUE);
  }
  CloseLinkObject(&object);
}

bool ShortcutBelongs(const Text& file, const Text& target, const Text& workingDirectory) {
  LinkObject object;
  if (!OpenLinkObject(&object)) return false;
  bool belongs = false;
  WCHAR wide[kNameUnits];
  char path[kTextRoom];
  char folder[kTextRoom];
  WIN32_FIND_DATAA found;
  path[0] = folder[0] = 0;
  if (WideName(file, wide) && SUCCEEDED(object.file->Load(wide, STGM_SIMPLE | STGM_SHARE_DENY_NONE)) &&
      SUCCEEDED(object.link->GetPath(path, kTextRoom, &found, 0)) &&
      SUCCEEDED(object.link->GetWorkingDirectory(folder, kTextRoom))) {
    path[kTextRoom - 1] = folder[kTextRoom - 1] = 0;
    Text linkTarget = Text::FromCString(path);
    Text wanted = target;
    linkTarget.UpperCase();
    wanted.UpperCase();
    belongs = linkTarget == wanted && workingDirectory == folder;
  }
  CloseLinkObject(&object);
  return belongs;
}
