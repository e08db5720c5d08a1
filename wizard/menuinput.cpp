#include "wizard/menuinput.h"

#include "core/appstate.h"
#include "package/package.h"
#include "wizard/menupage.h"
#include "wizard/pages.h"

void MenuTimerTick() {
  int32_t x, y;
  SamplePointer(&x, &y);
  switch (MenuTick(x, y)) {
    case kTickDrawScreen:
      DrawScreen();
      break;
    case kTickPresentStar:
      PresentStar();
      break;
    case kTickDrawNothing:
      break;
  }
}

bool MenuSetCursor() {
  if (PointerTakesHighlight()) DrawScreen();
  int32_t x, y;
  SamplePointer(&x, &y);
  switch (MenuCursorAt(x, y)) {
    case kCursorHand:
      SetCursor(handCursor);
      return true;
    case kCursorArrow:
      SetCursor(arrowCursor);
      return true;
    case kCursorPassOn:
      break;
  }
  return false;
}

void ChooseMenuItem(int32_t item) {
  if (!MenuItemEnabled(item)) return;
  switch (item) {
    case 0:  // Install
    case 1:  // Add/Remove
      if (LoadPackage()) ShowPage(2);
      break;
    case 2:  // Uninstall: the question page first, so a read error shows over it
      ShowPage(7);
      if (!LoadPackage()) ShowPage(1);
      break;
    case kQuitItem:
      QuitProgram();
      break;
  }
}
