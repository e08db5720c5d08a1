// The installation record: what an installation leaves outside the destination
// folder (registry values, the uninstall entry, the settings file, the four
// shortcuts) and its removal. Every step that fails is skipped silently.
#include "engine/record.h"

#include "core/appstate.h"
#include "core/registry.h"
#include "core/startup.h"
#include "engine/install.h"
#include "engine/runs.h"
#include "engine/runview.h"
#include "engine/shortcuts.h"

namespace {

const char kVersion[] = "2.50";

Text T(const char* text) { return Text::FromCString(text); }

Text ProductName() { return T(ChooseCString("Vimo", "Tovan")); }
Text MainShortcutName() { return ProductName() + ".lnk"; }
Text LibraryShortcutTitle() {
  return T(ChooseCString("Vimo s modifikací vzorové knihovny", "Tovan with modification of example library"));
}
Text UninstallShortcutTitle() { return T(ChooseCString("Odinstalování", "Uninstall")); }

bool UninstallListExists() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, uninstallListKey.Data(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

Text UserFolder() {
  Text folder = ReadShellFolder(T("Personal"));
  if (folder.Length() == 0) folder = T(ChooseCString("C:\\Dokumenty", "C:\\Dokuments"));
  return WithBackslash(folder) + "Tovan";
}

void WriteSettingsFile(const Text& userFolder) {
  Text contents = T("[Global]\r\nLanguage=\"") + ChooseCString("Czech", "English") + "\"\r\nLangPrev=\"" +
                  ChooseCString("English", "Czech") + "\"\r\n";
  Text path = userFolder + "\\Tovan.ini";
  HANDLE file = CreateFileA(path.Data(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, contents.Data(), static_cast<DWORD>(contents.Length()), &written, nullptr);
  CloseHandle(file);
}

void MakeInstallationShortcuts(const Text& userFolder, const Text& menuFolder, const Text& desktopFolder) {
  Text prefix = DestinationPrefix();
  Text program = prefix + "Tovan.exe";
  Text menu = menuFolder + "\\";
  Shortcut shortcuts[4] = {
      {WithBackslash(desktopFolder) + MainShortcutName(), program, ProductName(), userFolder},
      {menu + MainShortcutName(), program, ProductName(), userFolder},
      {menu + LibraryShortcutTitle() + ".lnk", program, LibraryShortcutTitle(), destFolder},
      {menu + UninstallShortcutTitle() + ".lnk", prefix + "Uninstal.exe", UninstallShortcutTitle(), destFolder},
  };
  MakeShortcuts(shortcuts, 4);
}

// Empties a value, then deletes it.
void RemoveValue(const Text& key, const Text& name) {
  WriteRegText(key, name, Text());
  DeleteRegValue(key, name);
}

}  // namespace

void RecordInstallation() {
  Text language = T(czech == 1 ? "5" : "9");
  WriteRegText(productKey, T("LastPath"), destFolder);
  WriteRegText(versionKey, T("Path"), destFolder);
  WriteRegText(productKey, T("SetupLang"), language);
  WriteRegText(versionKey, T("SetupLang"), language);
  for (int g = 0; g < kGroupCount; g++)
    WriteRegText(versionKey, GroupValueName(g), T(currentGroups[g].selected ? "1" : "0"));

  // A change of selection keeps what the first installation recorded.
  if (freshInstall) {
    if (UninstallListExists()) {
      WriteRegText(uninstallEntryKey, T("DisplayName"), ProductName() + " " + kVersion);
      WriteRegText(uninstallEntryKey, T("UninstallString"), DestinationPrefix() + "Uninstal.exe");
    }

    Text userFolder = UserFolder();
    CreateFolderPath(userFolder);
    WriteRegText(versionKey, T("User"), userFolder);
    WriteSettingsFile(userFolder);

    Text menuFolder = WithBackslash(ReadShellFolder(T("Programs"))) + ProductName() + " " + kVersion;
    CreateFolderPath(menuFolder);
    WriteRegText(versionKey, T("Menu"), menuFolder);

    Text desktopFolder = ReadShellFolder(T("Desktop"));
    WriteRegText(versionKey, T("Desktop"), desktopFolder);

    MakeInstallationShortcuts(userFolder, menuFolder, desktopFolder);
  }
  runView.showPage(5);
}

void RemoveInstallationRecord() {
  Text userFolder = ReadRegText(versionKey, T("User"));
  Text menuFolder = ReadRegText(versionKey, T("Menu"));
  Text desktopShortcut = WithBackslash(ReadRegText(versionKey, T("Desktop"))) + MainShortcutName();

  const char* const names[] = {"Path", "User", "Menu", "Desktop"};
  for (const char* name : names) RemoveValue(versionKey, T(name));
  for (int g = 0; g < kGroupCount; g++) RemoveValue(versionKey, GroupValueName(g));
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, versionKey.Data());
  RemoveValue(productKey, T("LastPath"));

  if (UninstallListExists()) {
    WriteRegText(uninstallEntryKey, T("DisplayName"), Text());
    WriteRegText(uninstallEntryKey, T("UninstallString"), Text());
    DeleteRegValue(uninstallEntryKey, T("DisplayName"));
    DeleteRegValue(uninstallEntryKey, T("UninstallString"));
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, uninstallEntryKey.Data());
  }

  if (menuFolder.Length() != 0) {
    Text menu = WithBackslash(menuFolder);
    DeleteFileA((menu + MainShortcutName()).Data());
    DeleteFileA((menu + LibraryShortcutTitle() + ".lnk").Data());
    DeleteFileA((menu + UninstallShortcutTitle() + ".lnk").Data());
    RemoveDirectoryA(menuFolder.Data());
  }

  // Only a desktop shortcut that still leads to this installation's program and
  // working folder: one the user changed, or another installation made, stays.
  if (ShortcutBelongs(desktopShortcut, DestinationPrefix() + "TOVAN.EXE", userFolder))
    DeleteFileA(desktopShortcut.Data());
}
