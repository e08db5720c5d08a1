#include "wizard/pages.h"

#include "core/appstate.h"
#include "core/registry.h"
#include "core/startup.h"
#include "core/switches.h"
#include "engine/install.h"
#include "engine/uninstall.h"
#include "wizard/accessible.h"
#include "wizard/controls.h"
#include "wizard/keyboard.h"
#include "wizard/menupage.h"
#include "wizard/partslist.h"
#include "wizard/wizardpictures.h"

namespace {

void Disable(int slot) {
  if (controls[slot]) EnableWindow(controls[slot], FALSE);
}

void MakeProgressControls(int32_t page) {
  MakeControl(kProgressSlot);
  ServeAccessibleControl(controls[kProgressSlot], kProgressObject);
  if (controls[kProgressSlot]) {
    SendMessageA(controls[kProgressSlot], PBM_SETRANGE, 0, MAKELPARAM(0, 128));
    SendMessageA(controls[kProgressSlot], PBM_SETPOS, 0, 0);
  }
  if (page == 4)
    MakeControl(kStatusSlot, -1, "Probíhá odinstalování aplikace Vimo ...",
                "Proceeding uninstallation of the Tovan application ...");
  else
    MakeControl(kStatusSlot);
  MakeControl(kFileNameSlot);
  for (int slot = kPercentSlot0; slot <= kPercentSlot4; slot++) MakeControl(slot);
}

// Entering the menu starts the choice again: the destination and the selection
// of a fresh installation, or what is installed; the command line's where it
// gives them (/D, /COMPONENTS).
void ResetChoice() {
  if (freshInstall) {
    destFolder = OfferedDestination();
    for (int g = 0; g < kGroupCount; g++)
      currentGroups[g].selected = GroupChosen(g, currentGroups[g].defaultSelected);
  } else {
    destFolder = ReadRegText(versionKey, Text::FromCString("Path"));
    for (int g = 0; g < kGroupCount; g++) currentGroups[g].selected = GroupChosen(g, currentGroups[g].installed);
  }
}

void ShowSelectionPage() {
  DrawScreen();
  UpdateFreeSpace();  // normalises destFolder before the field shows it
  MakeControl(kBackSlot);
  MakeControl(kStartSlot);
  MakeControl(kQuitSlot, 488);
  MakeControl(kBrowseSlot);
  if (!freshInstall) Disable(kBrowseSlot);
  MakeControl(kSeparatorSlot);
  FillPartsList();
  if (freshInstall)
    MakeControl(kHeadingSlot);
  else
    MakeControl(kHeadingSlot, -1,
                "Změňte výběr nainstalovaných částí. Stiskem tlačítka 'Start' zahájíte změnu instalace.",
                "Change selection of installed parts. By pressing 'Start' you begin reinstallation.");
  MakeControl(kDestLabelSlot);
  MakeControl(kDestFieldSlot, -1, destFolder.Data(), destFolder.Data());
  // A change works where the product is installed: the folder is shown, not asked for.
  if (!freshInstall && controls[kDestFieldSlot]) SendMessageA(controls[kDestFieldSlot], EM_SETREADONLY, TRUE, 0);
  MakeControl(kFrameSlot);
  CreateSpaceTexts();
  // In change mode Start stays disabled until the selection changes; a disabled
  // Start would leave no control focused and Tab without effect.
  FocusControl(controls[kStartSlot] && IsWindowEnabled(controls[kStartSlot]) ? kStartId : kPartsListId);
  SetCursor(arrowCursor);
}

}  // namespace

void ShowPage(int32_t page) {
  currentPage = page;
  DestroyControls();

  switch (page) {
    case 0:
      DrawScreen();
      MakeControl(kQuitSlot, 254);
      MakeControl(kCzechButtonSlot);
      MakeControl(kEnglishButtonSlot);
      FocusControl(czech == 1 ? kCzechButtonId : kEnglishButtonId);
      MakeControl(kSeparatorSlot);
      SetCursor(arrowCursor);
      DrawFlags();
      break;
    case 1:
      ResetChoice();
      SetCursor(handCursor);
      DrawScreen();
      AnnounceMenuFocus();
      break;
    case 2:
      ShowSelectionPage();
      break;
    case 3:
    case 4:
      DrawScreen();
      MakeControl(kCancelSlot);
      // The uninstall run cannot be broken off; an unattended one offers no Cancel.
      if (page == 4 || switches.mode != kAttended) Disable(kCancelSlot);
      MakeProgressControls(page);
      MakeControl(kSeparatorSlot);
      FocusControl(kCancelId);
      SetCursor(arrowCursor);
      if (page == 3)
        RunInstall();
      else
        RunUninstall();
      break;
    case 5:
    case 6:
      DrawScreen();
      MakeControl(kQuitSlot, 254);
      MakeControl(kSeparatorSlot);
      FocusControl(kQuitId);
      SetCursor(arrowCursor);
      DrawPagePicture(page == 5 ? installDonePicture : uninstallDonePicture);
      break;
    case 7:
      DrawScreen();
      if (!uninstallMode) MakeControl(kBackSlot);
      MakeControl(kStartSlot);
      MakeControl(kQuitSlot, 488);
      MakeControl(kSeparatorSlot);
      FocusControl(kStartId);
      SetCursor(arrowCursor);
      DrawPagePicture(uninstallAskPicture);
      break;
  }
}

void BeginWaitCursor() {
  if (++busyCount != 0) SetCursor(waitCursor);
}

void EndWaitCursor() {
  if (--busyCount == 0) SetCursor(currentPage == 1 ? handCursor : arrowCursor);
}

void DrawFlags() {
  PresentContext context = BeginPresent();
  PresentArea(context, czechFlag.Pixels(), czechFlag.Width(), czechFlag.Height(), 190, 105, czechFlag.Width(),
              czechFlag.Height(), 0);
  PresentArea(context, englishFlag.Pixels(), englishFlag.Width(), englishFlag.Height(), 190, 210,
              englishFlag.Width(), englishFlag.Height(), 0);
  EndPresent(context);
}

void DrawPagePicture(const Picture& picture) {
  Picture shown = picture;  // a reference of our own while it is drawn
  PresentPixels(shown.Pixels(), shown.Width(), shown.Height(), (kScreenWidth - shown.Width()) / 2, 15,
                shown.Width(), shown.Height(), 0);
}

void QuitProgram() {
  ShowWindow(mainWindow, SW_HIDE);
  SendMessageA(mainWindow, WM_CLOSE, 0, 0);
}
