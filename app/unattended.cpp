#include "app/unattended.h"

#include "core/appstate.h"
#include "core/exit.h"
#include "core/setuplog.h"
#include "core/startup.h"
#include "core/switches.h"
#include "engine/install.h"
#include "engine/uninstall.h"
#include "package/package.h"
#include "wizard/diskspace.h"

namespace {

int32_t endPage = -1;

void NoteEndPage(int32_t page) { endPage = page; }

const char* Choose(const char* czechText, const char* englishText) { return ChooseCString(czechText, englishText); }

// The program ends with code, after a last line for the log. No text lives on
// here: in host tests the end unwinds through these frames after the heap is gone.
[[noreturn]] void End(uint32_t code, const char* czechText, const char* englishText, const char* detail = nullptr) {
  LogLine(Choose(czechText, englishText), detail);
  SetExitCode(code);
  ExitProgram();
}

[[noreturn]] void EndInvalid() {
  {
    Text problem = SwitchProblemText(switches);
    LogLine(Choose("Chybný příkazový řádek: ", "Invalid command line: "), problem.Data());
  }
  SetExitCode(kExitInvalidCommandLine);
  ExitProgram();
}

// "0,1,5" of the groups whose flag is set.
Text GroupList(uint8_t GroupEntry::*flag) {
  Text list;
  for (int g = 0; g < kGroupCount; g++) {
    if (!(currentGroups[g].*flag)) continue;
    if (list.Length() != 0) list += ',';
    list += static_cast<char>('0' + g);
  }
  if (list.Length() == 0) list = Text::FromCString(Choose("žádné", "none"));
  return list;
}

void LogMode(const char* czechWhat, const char* englishWhat) {
  const char* how = switches.mode == kSilent ? Choose("tichý", "silent") : Choose("pasivní", "passive");
  LogLine(Choose("Režim: ", "Mode: "), Choose(czechWhat, englishWhat), ", ", how);
  LogLine(Choose("Jazyk: ", "Language: "), Choose("čeština", "English"));
}

void LogDestination() { LogLine(Choose("Cílová složka: ", "Destination: "), destFolder.Data()); }

// A change and an uninstallation work with what the installation recorded.
void LogRecordedFolders() {
  if (switches.hasDestination)
    LogLine(Choose("/D se nepoužije: platí nainstalovaná složka", "/D ignored: the installed folder is used"));
  if (switches.allUsers)
    LogLine(Choose("/ALLUSERS se nepoužije: platí zaznamenané složky zástupců a nastavení",
                   "/ALLUSERS ignored: the recorded folders of the shortcuts and the settings are used"));
}

void LoadPackageOrEnd() {
  if (!LoadPackage())
    End(kExitUnreadable, "Instalační soubor nelze přečíst nebo je jeho balík poškozen: ",
        "The setup file cannot be read, or its package is damaged: ", ownPath.Data());
}

// What the selection page shows, compared: nothing is written when the groups
// to add need more than the drive has free (a drive whose free space cannot be
// read is not held against the run, as the wizard does not).
void CheckFreeSpace() {
  int32_t required = ComputeRequiredMB();
  uint64_t bytes;
  if (!ReadFreeBytes(&bytes) || required <= FreeMBFromBytes(bytes)) return;
  char neededText[12], freeText[12];
  LogLine(Choose("Nedostatek volného místa na ", "Not enough free space on "), destFolder.Left(3).Data(),
          Choose(": potřeba ", ": needed "), NumberText(static_cast<uint32_t>(required), neededText),
          Choose(" MB, volno ", " MB, free "),
          NumberText(static_cast<uint32_t>(FreeMBFromBytes(bytes)), freeText), " MB");
  SetExitCode(kExitDiskFull);
  ExitProgram();
}

// Runs page runPage's run and ends: done when it ends on donePage, else with the
// code its box has set (1603 when none has).
[[noreturn]] void RunAndEnd(void (*showRunPage)(int32_t), int32_t runPage, int32_t donePage, const char* czechDone,
                            const char* englishDone) {
  endPage = -1;
  if (showRunPage)
    showRunPage(runPage);
  else if (runPage == 3)
    RunInstall();
  else
    RunUninstall();
  if (endPage == donePage) End(kExitSuccess, czechDone, englishDone);
  uint32_t code = CurrentExitCode() != kExitSuccess ? CurrentExitCode() : kExitFatal;
  if (code == kExitStopped) End(code, "Zastaveno.", "Stopped.");
  End(code, "Nezdařilo se.", "Failed.");
}

[[noreturn]] void Uninstall(void (*showRunPage)(int32_t)) {
  LogMode("odinstalování", "uninstallation");
  if (freshInstall) End(kExitSuccess, "Není co odinstalovat: aplikace není nainstalována.", "Nothing to uninstall: "
                        "the application is not installed.");
  LogDestination();
  LogRecordedFolders();
  LoadPackageOrEnd();
  RunAndEnd(showRunPage, 4, 6, "Odinstalováno.", "Uninstalled.");
}

[[noreturn]] void FirstInstallation(void (*showRunPage)(int32_t)) {
  destFolder = OfferedDestination();
  ExpandDestination();  // as the selection page takes a typed folder
  for (int g = 0; g < kGroupCount; g++) currentGroups[g].selected = GroupChosen(g, currentGroups[g].defaultSelected);
  LogMode("první instalace", "first installation");
  LogDestination();
  LogLine(Choose("Části: ", "Groups: "), GroupList(&GroupEntry::selected).Data());
  LogLine(Choose("Zástupci a soubor nastavení: ", "Shortcuts and the settings file: "),
          allUsers ? Choose("společné složky všech uživatelů", "the common folders of all users")
                   : Choose("složky uživatele", "the user's folders"));
  LoadPackageOrEnd();
  CheckFreeSpace();
  RunAndEnd(showRunPage, 3, 5, "Nainstalováno.", "Installed.");
}

[[noreturn]] void Change(void (*showRunPage)(int32_t)) {
  LogMode("změna výběru", "change of selection");
  LogDestination();
  LogRecordedFolders();
  if (!switches.hasComponents) End(kExitSuccess, "Není co měnit: chybí /COMPONENTS.", "Nothing to change: no /COMPONENTS.");
  for (int g = 0; g < kGroupCount; g++) currentGroups[g].selected = GroupChosen(g, currentGroups[g].installed);
  LogLine(Choose("Části: ", "Groups: "), GroupList(&GroupEntry::selected).Data(),
          Choose(" (nainstalované: ", " (installed: "), GroupList(&GroupEntry::installed).Data(), ")");
  if (!SelectionChanged())
    End(kExitSuccess, "Není co měnit: části jsou nainstalované podle /COMPONENTS.",
        "Nothing to change: the groups are installed as /COMPONENTS lists them.");
  LoadPackageOrEnd();
  CheckFreeSpace();
  RunAndEnd(showRunPage, 3, 5, "Výběr změněn.", "Selection changed.");
}

}  // namespace

void BeginSwitchedRun(bool anotherCopyRunning) {
  {
    Text path = PieceText(switches.log);
    if (path.Length() == 0 && switches.mode != kAttended) path = DefaultLogPath();
    if (path.Length() != 0) OpenLog(path);
  }
  LogLine(Choose("Instalátor aplikace Vimo 2.50", "Tovan 2.50 setup"));
  LogLine(Choose("Příkazový řádek: ", "Command line: "), switches.commandLine);
  if (switches.problem != kSwitchesFine) EndInvalid();
  if (anotherCopyRunning)
    End(kExitAlreadyRunning, "Již běží jiná kopie instalátoru nebo aplikace.",
        "Another copy of the setup program, or the application, is running.");
}

void CheckSwitches() {
  bool uninstalling = uninstallMode || switches.uninstall;
  if (uninstalling && switches.hasComponents) {
    switches.problem = kUninstallWithGroups;
    EndInvalid();
  }
  if (!uninstalling && freshInstall && switches.hasComponents && switches.components == 0) {
    switches.problem = kNoGroups;
    EndInvalid();
  }
  if (switches.allUsers) allUsers = 1;
}

void RunUnattended(RunView view, void (*showRunPage)(int32_t page)) {
  view.showPage = NoteEndPage;
  SetRunView(view);
  if (uninstallMode || switches.uninstall) Uninstall(showRunPage);
  if (freshInstall) FirstInstallation(showRunPage);
  Change(showRunPage);
}
