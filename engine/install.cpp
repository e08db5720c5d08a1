// The install run: the removal pass of change mode, the uninstaller image of a
// first installation, and the extraction of every selected group that is not
// installed yet, file by file straight from the decoder's work area.
#include "engine/install.h"

#include "core/appstate.h"
#include "core/boxes.h"
#include "core/memory.h"
#include "core/paths.h"
#include "core/registry.h"
#include "core/startup.h"
#include "engine/listedfolders.h"
#include "engine/pacing.h"
#include "engine/record.h"
#include "engine/runs.h"
#include "engine/runview.h"
#include "engine/uninstaller_image.h"
#include "package/decoder.h"
#include "package/package.h"

namespace {

bool ToRemove(const GroupEntry& group) { return group.installed && !group.selected; }
bool ToUnpack(const GroupEntry& group) { return group.selected && !group.installed; }

// ---- the removal pass

// Removes the folders that the deletion of the entry's file has emptied, from
// its own folder upwards, by the rule of the listed folders; the destination
// folder itself stays.
void RemoveEmptiedFolders(const Text& prefix, const FileEntry& entry) {
  for (int depth = FolderDepth(entry); depth > 0; depth--)
    if (!RemoveListedFolder(prefix, entry, FolderEnd(entry, depth))) return;
}

// A file behind a link stays, and so does the link.
void RemoveInstalledFile(const Text& prefix, const FileEntry& entry) {
  Text path = EntryPath(prefix, entry);
  WIN32_FILE_ATTRIBUTE_DATA found;
  if (!FindFile(path, &found) || BehindLink(prefix, entry)) return;
  ShowFileName(path, 0);  // a deletion takes no longer for a large file
  if (DeleteUnchangedFile(path, found, entry.size)) RemoveEmptiedFolders(prefix, entry);
}

void RemoveDeselectedGroups(const Text& prefix) {
  uint64_t total = 0;
  for (int g = 0; g < kGroupCount; g++)
    if (ToRemove(currentGroups[g])) total += packageHeader.groups[g].fileCount;
  if (total != 0) {
    runView.setStatus(Text::FromCString(ChooseCString("Probíhá odinstalování částí aplikace Vimo ...",
                                                      "Proceeding uninstallation of the Tovan application parts ...")));
    uint64_t done = 0;
    for (int g = 0; g < kGroupCount; g++) {
      if (!ToRemove(currentGroups[g])) continue;
      WriteRegText(versionKey, GroupValueName(g), Text::FromCString("0"));
      currentGroups[g].installed = 0;
      ListWalk walk = WalkGroupList(g);
      FileEntry entry;
      while (NextEntry(walk, &entry)) {
        RemoveInstalledFile(prefix, entry);
        ShowProgress(++done, total);
      }
    }
    RewriteEstimatedSize(&GroupEntry::installed);
  }
  runView.setStatus(Text::FromCString(ChooseCString("Probíhá přiinstalování částí aplikace Vimo ...",
                                                    "Proceeding add-installation of the Tovan application parts ...")));
}

// ---- the boxes

// Every box of the run comes with the file-name line naming the file it is about.
// systemError: the system's code of the failure, 0 when there is none.
void ShowError(const Text& text, const Text& path, DWORD systemError, const char* czechCaption,
               const char* englishCaption) {
  ShowWaitingFileName();
  ShowRunError(text.Data(), ChooseCString(czechCaption, englishCaption), path.Data(), systemError);
}

void ReportCreateError(const Text& path, DWORD systemError) {
  ShowError(ChooseCString("Chyba - nelze vytvořit cílový soubor\n\n", "Error - could not create destination file\n\n") +
                path +
                ChooseCString("\n\nInstalace nemůže dále pokračovat a bude přerušena. Důvodem může být:\n"
                              "   - přepisovaný cílový program EXE je spuštěn\n"
                              "   - přepisovaný cílový soubor je otevřen některým programem\n"
                              "   - chybné zadání cílové složky (např. neexistující disk)\n"
                              "   - plný cílový disk nebo zákaz zápisu na disk",
                              "\n\nInstallation can't continue and will be interrupted. It can be caused by:\n"
                              "   - overwriten destination EXE program is running\n"
                              "   - overwriten destination file is opened by some other program\n"
                              "   - wrongly entered destination folder (e.g. invalid disk)\n"
                              "   - destination disk is full or it is write protected"),
            path, systemError, "Chyba zápisu", "Write Error");
}

void ReportWriteError(const Text& path, DWORD systemError) {
  ShowError(ChooseCString("Chyba zápisu do cílového souboru\n\n", "Error writing destination file\n\n") + path +
                ChooseCString("\n\nCílový disk je zřejmě plný.\nInstalace nemůže dále pokračovat a bude přerušena.",
                              "\n\nDestination disk is maybe full.\nInstallation can't continue and will be interrupted."),
            path, systemError, "Chyba zápisu", "Write Error");
}

void ReportDamaged(const Text& path) {
  ShowError(ChooseCString("Chyba instalace souboru\n\n", "Installation error of the file\n\n") + path +
                ChooseCString("\n\nInstalační program TOVAN250.EXE je poškozen.\n"
                              "Instalace nemůže dále pokračovat a bude přerušena.",
                              "\n\nInstallation program TOVAN250.EXE is damaged.\n"
                              "Installation can't continue and will be interrupted."),
            path, 0, "Chyba instalace", "Installation Error");
}

// The break question; true when the user breaks off.
bool ConfirmBreak() {
  Text text = ChooseCString("Přerušením instalace zůstanou ve složce ",
                            "There will remain already installed files in folder ") +
              destFolder +
              ChooseCString("\njiž nainstalované soubory. Soubory můžete zrušit Průzkumníkem.\n\n"
                            "Opravdu chcete instalaci přerušit?",
                            "\nif you break installation. You can delete those files by File Explorer.\n\n"
                            "Do you really want to break the installation?");
  ShowWaitingFileName();
  return AskBreak(text.Data(), ChooseCString("Přerušení instalace", "Installation Break"));
}

// The read-error box (Retry / Cancel) naming file; true after Cancel.
// failedReads and systemError as for ShowReadError.
bool AskAfterReadError(const char* file, int32_t failedReads, DWORD systemError) {
  ShowWaitingFileName();
  return ShowReadError(Text::FromCString(file), failedReads, systemError);
}

// ---- the setup file

// Opens the program's own file; asks naming "TOVAN250.EXE", then "SETUP.EXE",
// where Retry on either box tries again. INVALID_HANDLE_VALUE after Cancel on both.
HANDLE OpenSetupFile() {
  for (int32_t failed = 1;; failed++) {
    HANDLE file = CreateFileA(ownPath.Data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    DWORD error = GetLastError();
    if (!AskAfterReadError("TOVAN250.EXE", failed, error)) continue;
    if (AskAfterReadError("SETUP.EXE", kSameRead, error)) return INVALID_HANDLE_VALUE;
  }
}

// ---- the extraction pass

struct Extraction {
  Text prefix;
  StreamDecoder decoder;
  uint64_t done;
  uint64_t total;
};

HANDLE CreateOutput(const Text& path) {
  return CreateFileA(path.Data(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Three attempts: as it is, after making the missing folders, after clearing a
// read-only attribute in the way. None when a folder of the entry is a link
// (engine/listedfolders.h), also one that appeared with the missing folders.
// *error: the system's code when all fail.
HANDLE CreateInstalledFile(const Text& prefix, const FileEntry& entry, const Text& path, DWORD* error) {
  *error = ERROR_STOPPED_ON_SYMLINK;  // the create stops at a link
  if (BehindLink(prefix, entry)) return INVALID_HANDLE_VALUE;
  HANDLE file = CreateOutput(path);
  if (file == INVALID_HANDLE_VALUE) {
    CreateFolderPath(path.Left(LastSeparator(path)));
    if (BehindLink(prefix, entry)) return INVALID_HANDLE_VALUE;
    file = CreateOutput(path);
  }
  if (file == INVALID_HANDLE_VALUE) {
    SetFileAttributesA(path.Data(), FILE_ATTRIBUTE_NORMAL);
    file = CreateOutput(path);
  }
  *error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  PumpWhenDue();
  return file;
}

// The file in progress goes; everything unpacked before it stays.
void DropFile(HANDLE file, const Text& path) {
  CloseHandle(file);
  DeleteFileA(path.Data());
}

// Makes sure unpacked bytes are available. False ends the run: the user gave up
// a failing read, or the stream is damaged (it was read to its end and a refill
// brought nothing new, so no later one would either); the file is gone then.
bool FillDecoder(StreamDecoder& decoder, HANDLE file, const Text& path) {
  while (AvailableBytes(decoder) == 0) {
    bool wholeStreamRead = decoder.packedLeft <= 0;
    for (int32_t failed = 1; !RefillStream(decoder); failed++) {
      if (AskAfterReadError("TOVANMIN.EXE", failed, GetLastError())) {
        DropFile(file, path);
        return false;
      }
    }
    if (AvailableBytes(decoder) == 0 && wholeStreamRead) {
      DropFile(file, path);
      ReportDamaged(path);
      return false;
    }
  }
  return true;
}

// One list entry: create, write straight from the decoder's work area, stamp,
// close, check. False ends the run on the selection page.
bool InstallFile(Extraction& run, const FileEntry& entry) {
  Text path = EntryPath(run.prefix, entry);
  ShowFileName(path, entry.size);
  DWORD error;
  HANDLE file = CreateInstalledFile(run.prefix, entry, path, &error);
  if (file == INVALID_HANDLE_VALUE) {
    ReportCreateError(path, error);
    return false;
  }

  StreamDecoder& decoder = run.decoder;
  uint32_t sum = 0;
  uint32_t left = entry.size;
  while (left > 0) {
    if (!FillDecoder(decoder, file, path)) return false;
    uint32_t available = static_cast<uint32_t>(AvailableBytes(decoder));
    uint32_t count = available < left ? available : left;
    const uint8_t* bytes = AvailableData(decoder);
    DWORD written = 0;
    bool wrote = WriteFile(file, bytes, count, &written, nullptr);
    if (!wrote || written != count) {
      error = wrote ? 0 : GetLastError();
      DropFile(file, path);
      ReportWriteError(path, error);
      return false;
    }
    sum = ChecksumBytes(sum, bytes, static_cast<int32_t>(count));
    HandOut(decoder, static_cast<int32_t>(count));
    left -= count;
    run.done += count;
    ShowProgress(run.done, run.total);
  }
  StampBuildTime(file);
  CloseHandle(file);

  if (sum != entry.checksum) {
    DeleteFileA(path.Data());
    ReportDamaged(path);
    return false;
  }

  PumpAfterFile();
  if (breakRequested) {
    if (ConfirmBreak()) return false;
    runView.focusCancel();
  }
  breakRequested = 0;
  return true;
}

bool BeginGroupStream(StreamDecoder& decoder, int32_t position, uint32_t length) {
  for (int32_t failed = 1; !BeginStream(decoder, position, static_cast<int32_t>(length)); failed++)
    if (AskAfterReadError("TOVANMIN.EXE", failed, GetLastError())) return false;
  return true;
}

// Every group to unpack, in order. False: the run ended early (the user has
// seen why, or broke off).
bool ExtractGroups(Extraction& run) {
  uint32_t position = static_cast<uint32_t>(packageLocation.streamsOffset);
  for (int g = 0; g < kGroupCount; g++) {
    uint32_t length = packageHeader.groups[g].streamLength;
    if (ToUnpack(currentGroups[g])) {
      if (!BeginGroupStream(run.decoder, static_cast<int32_t>(position), length)) return false;
      ListWalk walk = WalkGroupList(g);
      FileEntry entry;
      while (NextEntry(walk, &entry))
        if (!InstallFile(run, entry)) return false;
    }
    position += length;
  }
  return true;
}

uint64_t ExtractionTotal() {
  uint64_t total = 0;
  for (int g = 0; g < kGroupCount; g++) {
    if (!ToUnpack(currentGroups[g])) continue;
    ListWalk walk = WalkGroupList(g);
    FileEntry entry;
    while (NextEntry(walk, &entry)) total += entry.size;
  }
  return total;
}

}  // namespace

void RunInstall() {
  breakRequested = 0;
  // A change works on the installation where it is, whatever the destination
  // field says: its groups, Uninstal.exe and the record all stay there.
  if (!freshInstall) {
    Text installed = ReadRegText(versionKey, Text::FromCString("Path"));
    if (installed.Length() != 0) destFolder = installed;
  }
  BeginRun();
  Extraction run;
  run.prefix = DestinationPrefix();
  if (!freshInstall) RemoveDeselectedGroups(run.prefix);

  run.total = ExtractionTotal();
  run.done = 0;
  if (run.total == 0) {
    runView.showPage(5);
    return;
  }

  HANDLE setupFile = OpenSetupFile();
  if (setupFile == INVALID_HANDLE_VALUE) {
    runView.showPage(2);
    return;
  }
  uint8_t* inBuf = static_cast<uint8_t*>(MemAlloc(kInBufSize));
  uint8_t* outBuf = static_cast<uint8_t*>(MemAlloc(kOutBufSize));
  if (freshInstall) {
    WriteUninstallerImage(setupFile, inBuf, run.prefix);
    PumpNow();
  }

  StreamDecoder& decoder = run.decoder;
  decoder.inBuf = inBuf;
  decoder.outBuf = outBuf;
  decoder.read = ReadFileAt;
  decoder.readContext = setupFile;
  bool complete = ExtractGroups(run);

  MemFree(outBuf);
  MemFree(inBuf);
  CloseHandle(setupFile);
  if (!complete) {
    runView.showPage(2);
    return;
  }
  ClearFileName();
  RecordInstallation();
}
