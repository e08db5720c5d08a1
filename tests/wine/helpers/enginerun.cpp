// Test helper for the Wine tests: runs the installation engine's steps on their
// own, without the wizard, and prints what the runs showed. The Wine tests then
// look at the registry, the files and the shortcuts from outside.
//
//   enginerun record LANG DEST GROUPS      RecordInstallation of a first installation
//   enginerun change LANG DEST GROUPS      RecordInstallation of a change of selection
//   enginerun remove LANG DEST             RemoveInstallationRecord
//   enginerun install LANG DEST GROUPS SETUP   reads SETUP's package and runs RunInstall
//   enginerun uninstall LANG DEST SETUP    reads SETUP's package and runs RunUninstall;
//                                          under an uninstaller name (a copy named
//                                          Uninstal.exe) as the uninstaller, and the
//                                          cleanup program it leaves is started at the end
//   enginerun link FILE                    the shortcut's target, working folder and
//                                          description, one per line
//
// LANG is cs or en; GROUPS nine digits 0/1 (the selection); DEST the destination
// folder as held. Every page the run switches to is printed as "page N". Exit code
// 0, or 2 for a wrong command line, 3 when the package cannot be read, 4 when the
// shortcut cannot be read. Words with blanks come quoted, as Wine passes them.
#include "core/appstate.h"
#include "core/exit.h"
#include "core/memory.h"
#include "core/optional.h"
#include "core/platform_shell.h"
#include "core/startup.h"
#include "engine/install.h"
#include "engine/record.h"
#include "engine/runview.h"
#include "engine/uninstall.h"
#include "package/package.h"

extern "C" void RunGlobalConstructors();

namespace {

const int kWordRoom = 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Takes one word of the command line (quoted or not) and the blanks after it.
const char* TakeWord(const char* line, char* word) {
  int n = 0;
  bool quoted = *line == '"';
  if (quoted) line++;
  while (*line && (quoted ? *line != '"' : !IsBlank(*line))) {
    if (n < kWordRoom - 1) word[n++] = *line;
    line++;
  }
  if (quoted && *line) line++;
  word[n] = 0;
  while (IsBlank(*line)) line++;
  return line;
}

bool Same(const char* a, const char* b) {
  while (*a && *a == *b) a++, b++;
  return *a == *b;
}

void Print(const char* text) {
  DWORD written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(lstrlenA(text)), &written, nullptr);
}

void PrintPage(int32_t page) {
  char line[] = "page 0\n";
  line[5] = static_cast<char>('0' + page);
  Print(line);
}

[[noreturn]] void End(UINT code) { ExitProcess(code); }

// Prints the shortcut's target, working folder and description.
UINT PrintShortcut(const char* file) {
  if (FAILED(CoInitialize(nullptr))) return 4;
  const GUID clsidShellLink = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  const GUID iidShellLinkA = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  const GUID iidPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  void* link = nullptr;
  void* persist = nullptr;
  UINT result = 4;
  if (SUCCEEDED(CoCreateInstance(clsidShellLink, nullptr, CLSCTX_INPROC_SERVER, iidShellLinkA, &link)) &&
      SUCCEEDED(static_cast<IShellLinkA*>(link)->QueryInterface(iidPersistFile, &persist))) {
    WCHAR wide[kWordRoom];
    Text::FromCString(file).ToWide(wide);
    char text[kWordRoom];
    WIN32_FIND_DATAA found;
    IShellLinkA* shellLink = static_cast<IShellLinkA*>(link);
    if (SUCCEEDED(static_cast<IPersistFile*>(persist)->Load(wide, STGM_SIMPLE | STGM_SHARE_DENY_NONE))) {
      text[0] = 0;
      shellLink->GetPath(text, kWordRoom, &found, 0);
      Print(text), Print("\n");
      text[0] = 0;
      shellLink->GetWorkingDirectory(text, kWordRoom);
      Print(text), Print("\n");
      text[0] = 0;
      shellLink->GetDescription(text, kWordRoom);
      Print(text), Print("\n");
      result = 0;
    }
  }
  if (persist) static_cast<IPersistFile*>(persist)->Release();
  if (link) static_cast<IShellLinkA*>(link)->Release();
  CoUninitialize();
  return result;
}

void SetSelection(const char* digits) {
  for (int g = 0; g < kGroupCount && digits[g]; g++) currentGroups[g].selected = digits[g] == '1';
}

// The package of the setup file, read as the wizard does before a run.
void ReadPackageOf(const char* path) {
  ownPath = Text::FromCString(path);
  if (!ReadPackage()) End(3);
}

}  // namespace

extern "C" void WINAPI EngineRunEntry() {
  RunGlobalConstructors();
  if (!MemInit()) End(1);
  LoadOptionalCalls();  // as the setup program's start-up
  ConstructGlobalTexts();
  RunView view = {};
  view.showPage = PrintPage;
  SetRunView(view);

  char command[kWordRoom], language[kWordRoom], dest[kWordRoom], groups[kWordRoom], setup[kWordRoom];
  const char* line = TakeWord(GetCommandLineA(), command);  // the program itself
  line = TakeWord(line, command);
  if (Same(command, "link")) {
    TakeWord(line, dest);
    End(PrintShortcut(dest));
  }
  line = TakeWord(line, language);
  line = TakeWord(line, dest);
  if (!dest[0] || (!Same(language, "cs") && !Same(language, "en"))) End(2);
  czech = Same(language, "cs") ? 1 : 0;
  currentGroups = czech ? czechGroups : englishGroups;
  destFolder = Text::FromCString(dest);

  if (Same(command, "remove")) {
    RemoveInstallationRecord();
  } else if (Same(command, "uninstall")) {
    TakeWord(line, setup);
    ReadPackageOf(setup);
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    uninstallMode = length > 0 && length < MAX_PATH && IsUninstallerName(Text::FromCString(self)) ? 1 : 0;
    freshInstall = 0;
    RunUninstall();
    if (pendingProgram.Length() != 0) {
      Print("pending "), Print(pendingProgram.Data()), Print("\n");
      StartProgram(pendingProgram, pendingFolder);
    }
  } else {
    line = TakeWord(line, groups);
    SetSelection(groups);
    if (Same(command, "record") || Same(command, "change")) {
      freshInstall = Same(command, "record") ? 1 : 0;
      RecordInstallation();
    } else if (Same(command, "install")) {
      TakeWord(line, setup);
      ReadPackageOf(setup);
      RunInstall();
    } else {
      End(2);
    }
  }
  End(0);
}
