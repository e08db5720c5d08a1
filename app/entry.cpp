// Windows build only: the program's entry point. Start-up in its fixed order, the
// first page, the message loop, and the end through ExitProgram.
#include "app/unattended.h"
#include "core/accounts.h"
#include "core/appstate.h"
#include "core/boxes.h"
#include "core/buffers.h"
#include "core/dllsearch.h"
#include "core/exit.h"
#include "core/memory.h"
#include "core/optional.h"
#include "core/startup.h"
#include "core/switches.h"
#include "engine/runview.h"
#include "package/package.h"
#include "wizard/keyboard.h"
#include "wizard/language.h"
#include "wizard/mainwindow.h"
#include "wizard/pages.h"
#include "wizard/picture.h"
#include "wizard/progressview.h"
#include "wizard/wizardpictures.h"

extern "C" void RunGlobalConstructors();

namespace {

enum {
  kDrawInfoSize = 1064,  // BITMAPINFOHEADER and 256 colours
  kPaletteEntries = 250,
  kTimerId = 1234,
  kTimerMilliseconds = 55,
};

// The two start-up failure boxes have no owner: the main window does not exist yet.
[[noreturn]] void FailStartup(const char* czechText, const char* englishText, const char* czechCaption,
                              const char* englishCaption) {
  ShowFatalError(nullptr, ChooseCString(czechText, englishText), ChooseCString(czechCaption, englishCaption));
  ExitProgram();
}

[[noreturn]] void FailMemory() {
  FailStartup("Nedostatek paměti ke spuštění instalátoru.", "Insufficient memory to run installator.",
              "Chyba paměti", "Memory Error");
}

[[noreturn]] void FailSystem() {
  FailStartup("Nedostatek systémových prostředků ke spuštění instalátoru.",
              "Insufficient system resources to run installator.", "Chyba systému", "System Error");
}

// The colour table of bitmap 599 is the setup palette: it becomes the header
// every picture is drawn with, the background colour and the logical palette.
void PreparePalette() {
  uint8_t* info = static_cast<uint8_t*>(MemAlloc(kDrawInfoSize));
  for (int i = 0; i < kDrawInfoSize; i++) info[i] = 0;
  ResourceBuffer bitmap{};
  if (bitmap.LoadResourceData(599, RT_BITMAP)) {
    int32_t n = bitmap.size < kDrawInfoSize ? bitmap.size : kDrawInfoSize;
    for (int32_t i = 0; i < n; i++) info[i] = bitmap.start[i];
    bitmap.Release();
  }
  drawInfo = reinterpret_cast<BITMAPINFO*>(info);
  drawInfo->bmiHeader.biCompression = BI_RGB;

  const RGBQUAD* colours = drawInfo->bmiColors;
  backColor = RGB(colours[231].rgbRed, colours[231].rgbGreen, colours[231].rgbBlue);
  backBrush = CreateSolidBrush(backColor);

  LOGPALETTE* logical =
      static_cast<LOGPALETTE*>(MemAlloc(sizeof(LOGPALETTE) + (kPaletteEntries - 1) * sizeof(PALETTEENTRY)));
  logical->palVersion = 0x300;
  logical->palNumEntries = kPaletteEntries;
  for (int i = 0; i < kPaletteEntries; i++) {
    logical->palPalEntry[i].peRed = colours[i].rgbRed;
    logical->palPalEntry[i].peGreen = colours[i].rgbGreen;
    logical->palPalEntry[i].peBlue = colours[i].rgbBlue;
    logical->palPalEntry[i].peFlags = 0;
  }
  palette = CreatePalette(logical);
  MemFree(logical);
}

// /PASSIVE shows the window with the run's progress page, only once a run starts.
void ShowRunPage(int32_t page) {
  ShowWindow(mainWindow, SW_SHOW);
  ShowPage(page);
}

}  // namespace

extern "C" void WINAPI SetupEntry() {
  // Before anything can load a DLL: only the system folder is searched.
  RestrictDllSearch();

  // Global handles start out referring to the shared empty blocks; their
  // constructors allocate nothing, so they may run before the memory manager.
  RunGlobalConstructors();

  // The layers below reach the wizard only through what is handed to them here.
  SetMessageFilter(PreTranslateMessage);
  SetRunView(ProgressPageView());

  // The command line counts only when it holds a switch. It is read before
  // anything can show a box, so that an unattended run shows none.
  ParseCommandLine(GetCommandLineA(), &switches);

  // 1. Module, no system boxes for a missing disc.
  instance = GetModuleHandleA(nullptr);
  SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  // 2. Language from the system. 3. Screen size.
  czech = LanguageFromSystem(GetUserDefaultLangID());
  fullScreenWidth = GetSystemMetrics(SM_CXFULLSCREEN);
  fullScreenHeight = GetSystemMetrics(SM_CYFULLSCREEN);

  // 4. Memory manager.
  if (!MemInit()) FailMemory();

  // 5. The calls that older systems lack, GetDiskFreeSpaceExA among them (by
  // the system's version), all in one place.
  LoadOptionalCalls();

  // Run by an administrator whose password a standard user typed in: the
  // shortcuts and the user folder go to all users, where the person at the
  // screen finds them, not to the administrator's own profile.
  if (RunsAsAnotherAccount()) allUsers = 1;

  // 6. The shared empty picture's pixels. 7. Global texts.
  if (!InitEmptyPicture()) FailMemory();
  ConstructGlobalTexts();

  // 8. A running copy of the setup program or the application: end silently
  // (with switches, after the log has said so, with 1618).
  bool anotherCopyRunning = AnotherCopyRunning();
  if (anotherCopyRunning && !switches.given) ExitProgram();

  // 9. Language from the registry (and the command line).
  ReadLanguageSetting();
  if (switches.given) BeginSwitchedRun(anotherCopyRunning);

  // 10. to 15. Drawing resources.
  screenBuffer = static_cast<uint8_t*>(MemAlloc(608 * 384));
  PreparePalette();
  handCursor = LoadCursorA(instance, MAKEINTRESOURCEA(555));
  arrowCursor = LoadCursorA(nullptr, IDC_ARROW);
  waitCursor = LoadCursorA(nullptr, IDC_WAIT);
  // The common controls from the system folder only; the program does not import them.
  CommonControls commonControls;
  if (!LoadCommonControls(&commonControls)) FailSystem();
  commonControls.initCommonControls();
  partImages =
      commonControls.imageListLoadImage(instance, MAKEINTRESOURCEA(569), 20, 10, CLR_NONE, IMAGE_BITMAP, 0);

  // 16. Main window; with switches hidden until it is known to be wanted. An
  // unattended /S run keeps it hidden: it is there for the look for a running copy.
  if (!CreateMainWindow(!switches.given)) FailSystem();

  // 17. Installed state. 18. Pictures from bitmaps. 19. Language applied.
  ReadInstalledState();
  // LocalSystem's own folders are seen by nobody: its shortcuts and settings
  // file go to the common ones.
  if (RunsAsLocalSystem()) allUsers = 1;
  LoadStartupPictures();
  ApplyLanguage();

  // 20., 21. Own file and mode.
  FindOwnPath();
  uninstallMode = IsUninstallerName(ownPath) ? 1 : 0;

  // Switches: an unattended run ends in RunUnattended; the wizard starts with
  // the command line's presets.
  if (switches.given) {
    CheckSwitches();
    if (switches.mode == kSilent) RunUnattended(RunView(), nullptr);
    if (switches.mode == kPassive) RunUnattended(ProgressPageView(), ShowRunPage);
    ShowWindow(mainWindow, SW_SHOW);
  }

  // 22. The animation timer.
  timerId = SetTimer(mainWindow, kTimerId, kTimerMilliseconds, nullptr);

  // 23. First page; the uninstaller of an installed product reads its package now.
  ShowPage(FirstPage());
  if (uninstallMode && !freshInstall && !LoadPackage()) ExitProgram();

  // 24. The message loop.
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (FilterMessage(&message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  KillTimer(mainWindow, timerId);
  ExitProgram();
}
