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
const char kPublisher[] = "Halvick Software";

Text T(const char* text) { return Text::FromCString(text); }

Text ProductName() { return T(ChooseCString("Vimo", "Tovan")); }
Text MainShortcutName() { return ProductName() + ".lnk"; }
Text LibraryShortcutTitle() {
  return T(ChooseCString("Vimo s modifikací vzorové knihovny", "Tovan with modification of example library"));
}
Text UninstallShortcutTitle() { return T(ChooseCString("Odinstalování", "Uninstall")); }

bool KeyExists(const Text& keyPath) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.Data(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// KB of the groups whose flag is set, as the parts list counts them (each file
// rounded up to 16 KB).
uint32_t GroupsKB(uint8_t GroupEntry::*flag) {
  uint64_t kb = 0;
  for (int g = 0; g < kGroupCount; g++)
    if (currentGroups[g].*flag) kb += packageHeader.groups[g].sizeKB;
  return kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kb);
}

// The entry that Apps & features shows. The uninstaller's path is quoted: with a
// blank in the destination the system would otherwise try "C:\Program.exe" and
// the like first.
void WriteUninstallEntry() {
  Text uninstaller = DestinationPrefix() + "Uninstal.exe";
  WriteRegText(uninstallEntryKey, T("DisplayName"), ProductName() + " " + kVersion);
  WriteRegText(uninstallEntryKey, T("UninstallString"), "\"" + uninstaller + "\"");
  // What deployment tools run to uninstall with nobody at the screen.
  WriteRegText(uninstallEntryKey, T("QuietUninstallString"), "\"" + uninstaller + "\" /S");
  WriteRegText(uninstallEntryKey, T("DisplayVersion"), T(kVersion));
  WriteRegText(uninstallEntryKey, T("Publisher"), T(kPublisher));
  WriteRegText(uninstallEntryKey, T("DisplayIcon"), uninstaller + ",0");
  WriteRegText(uninstallEntryKey, T("InstallLocation"), destFolder);
  WriteRegDword(uninstallEntryKey, T("EstimatedSize"), GroupsKB(&GroupEntry::selected));
  // A change of selection is made by the setup program, not from the entry.
  WriteRegDword(uninstallEntryKey, T("NoModify"), 1);
  WriteRegDword(uninstallEntryKey, T("NoRepair"), 1);
}

// The entry's values besides DisplayName and UninstallString.
const char* const kEntryDetails[] = {"QuietUninstallString", "DisplayVersion", "Publisher",   "DisplayIcon",
                                     "InstallLocation",      "EstimatedSize",  "NoModify", "NoRepair"};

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

// An empty desktop or menu folder (an empty shell folder value) gets no
// shortcuts: its path would be the root of the current drive.
void MakeInstallationShortcuts(const Text& userFolder, const Text& menuFolder, const Text& desktopFolder) {
  Text prefix = DestinationPrefix();
  Text program = prefix + "Tovan.exe";
  Text menu = menuFolder + "\\";
  Shortcut shortcuts[4];
  int count = 0;
  if (desktopFolder.Length() != 0)
    shortcuts[count++] = {WithBackslash(desktopFolder) + MainShortcutName(), program, ProductName(), userFolder};
  if (menuFolder.Length() != 0) {
    shortcuts[count++] = {menu + MainShortcutName(), program, ProductName(), userFolder};
    shortcuts[count++] = {menu + LibraryShortcutTitle() + ".lnk", program, LibraryShortcutTitle(), destFolder};
    shortcuts[count++] = {menu + UninstallShortcutTitle() + ".lnk", prefix + "Uninstal.exe", UninstallShortcutTitle(),
                          destFolder};
  }
  if (count != 0) MakeShortcuts(shortcuts, count);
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

  // A change of selection keeps what the first installation recorded, but for the size.
  if (freshInstall) {
    if (KeyExists(uninstallListKey)) WriteUninstallEntry();

    Text userFolder = UserFolder();
    CreateFolderPath(userFolder);
    WriteRegText(versionKey, T("User"), userFolder);
    WriteSettingsFile(userFolder);

    // Recorded empty without a "Programs" folder, so that the removal looks for nothing.
    Text programs = ReadShellFolder(T("Programs"));
    Text menuFolder;
    if (programs.Length() != 0) {
      menuFolder = WithBackslash(programs) + ProductName() + " " + kVersion;
      CreateFolderPath(menuFolder);
    }
    WriteRegText(versionKey, T("Menu"), menuFolder);

    Text desktopFolder = ReadShellFolder(T("Desktop"));
    WriteRegText(versionKey, T("Desktop"), desktopFolder);

    MakeInstallationShortcuts(userFolder, menuFolder, desktopFolder);
  } else {
    RewriteEstimatedSize(&GroupEntry::selected);
  }
  runView.showPage(5);
}

void RewriteEstimatedSize(uint8_t GroupEntry::*flag) {
  if (KeyExists(uninstallEntryKey)) WriteRegDword(uninstallEntryKey, T("EstimatedSize"), GroupsKB(flag));
}

void RemoveInstallationRecord() {
  Text userFolder = ReadRegText(versionKey, T("User"));
  Text menuFolder = ReadRegText(versionKey, T("Menu"));
  Text desktopFolder = ReadRegText(versionKey, T("Desktop"));
  Text desktopShortcut = WithBackslash(desktopFolder) + MainShortcutName();

  const char* const names[] = {"Path", "User", "Menu", "Desktop"};
  for (const char* name : names) RemoveValue(versionKey, T(name));
  for (int g = 0; g < kGroupCount; g++) RemoveValue(versionKey, GroupValueName(g));
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, versionKey.Data());
  RemoveValue(productKey, T("LastPath"));

  if (KeyExists(uninstallListKey)) {
    WriteRegText(uninstallEntryKey, T("DisplayName"), Text());
    WriteRegText(uninstallEntryKey, T("UninstallString"), Text());
    DeleteRegValue(uninstallEntryKey, T("DisplayName"));
    DeleteRegValue(uninstallEntryKey, T("UninstallString"));
    for (const char* name : kEntryDetails) DeleteRegValue(uninstallEntryKey, T(name));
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
  // Without a recorded desktop folder there is none to look for.
  if (desktopFolder.Length() != 0 && ShortcutBelongs(desktopShortcut, DestinationPrefix() + "TOVAN.EXE", userFolder))
    DeleteFileA(desktopShortcut.Data());
}
