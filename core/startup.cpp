#include "core/startup.h"

#include "core/appstate.h"
#include "core/registry.h"
#include "core/switches.h"

int32_t LanguageFromSystem(LANGID language) {
  BYTE primary = LOBYTE(language);
  return primary == 5 || primary == 21 || primary == 27 ? 1 : 0;
}

int32_t LanguageFromSetting(const Text& setting, int32_t current) {
  if (setting == "5" || setting == "21" || setting == "27") return 1;
  if (setting == "7" || setting == "9" || setting == "12") return 0;
  return current;
}

void ReadLanguageSetting() {
  czech = LanguageFromSetting(ReadRegText(versionKey, Text::FromCString("SetupLang")), czech);
  if (switches.language >= 0) czech = switches.language;
}

namespace {

bool classFound;

BOOL CALLBACK CheckWindowClass(HWND window, LPARAM) {
  char name[64];
  name[0] = 0;
  GetClassNameA(window, name, sizeof name);
  if (mainFrameClassName == name || setupClassName == name) {
    classFound = true;
    return FALSE;  // stop at the first match
  }
  return TRUE;
}

}  // namespace

bool AnotherCopyRunning() {
  classFound = false;
  EnumWindows(CheckWindowClass, 0);
  return classFound;
}

void ReadInstalledState() {
  destFolder = ReadRegText(versionKey, Text::FromCString("Path"));
  if (destFolder.Length() == 0) {
    destFolder = DefaultDestination();
    return;
  }
  freshInstall = 0;
  for (int g = 0; g < kGroupCount; g++) {
    uint8_t flag = ReadRegText(versionKey, GroupValueName(g)) == "1" ? 1 : 0;
    czechGroups[g].installed = czechGroups[g].selected = flag;
    englishGroups[g].installed = englishGroups[g].selected = flag;
  }
  WriteRegText(productKey, Text::FromCString("LastPath"), destFolder);
}

Text GroupValueName(int g) { return Text::FromCString("Group") + static_cast<char>('0' + g); }

Text DefaultDestination() {
  Text folder = ReadRegTextAt(kSystemVersionKey, "ProgramFilesDir");
  if (folder.Length() == 0) folder = Text::FromCString("C:\\Program Files\\");
  return WithBackslash(folder) + "Tovan";
}

Text OfferedDestination() {
  return switches.hasDestination ? PieceText(switches.destination) : DefaultDestination();
}

void FindOwnPath() {
  char buffer[MAX_PATH];
  buffer[0] = 0;
  DWORD length = GetModuleFileNameA(instance, buffer, sizeof buffer);
  // A name that fills the buffer may come back without its terminating zero.
  if (length >= sizeof buffer) length = sizeof buffer - 1;
  buffer[length] = 0;
  if (GetFileAttributesA(buffer) == INVALID_FILE_ATTRIBUTES)
    ownPath = Text::FromCString("Setup.exe");
  else
    ownPath = Text::FromCStringN(buffer, static_cast<int>(length));
}

bool IsUninstallerName(const Text& path) {
  Text end = path.Right(10);
  end.UpperCase();
  if (end == "UNINST.EXE" || end == "DEINST.EXE" || end == "REMOVE.EXE") return true;
  end = path.Right(12);
  end.UpperCase();
  return end == "UNINSTAL.EXE" || end == "DEINSTAL.EXE" || end == "DINSTALL.EXE" || end == "UINSTALL.EXE";
}

int32_t FirstPage() {
  if (uninstallMode) return freshInstall ? 6 : 7;
  // Page 0 asks for the language, unless the command line has given it.
  return freshInstall && switches.language < 0 ? 0 : 1;
}

namespace {
MessageFilterProc messageFilter;
}

void SetMessageFilter(MessageFilterProc filter) { messageFilter = filter; }

bool FilterMessage(MSG* message) { return messageFilter && messageFilter(message); }

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (FilterMessage(&message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
