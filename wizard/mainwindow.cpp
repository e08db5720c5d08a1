#include "wizard/mainwindow.h"

#include "core/appstate.h"
#include "core/boxes.h"
#include "core/exit.h"
#include "core/switches.h"
#include "wizard/accessible.h"
#include "wizard/controls.h"
#include "wizard/folderbrowser.h"
#include "wizard/keyboard.h"
#include "wizard/language.h"
#include "wizard/menuinput.h"
#include "wizard/menupage.h"
#include "wizard/pages.h"
#include "wizard/partslist.h"
#include "wizard/wizardpictures.h"

namespace {

const DWORD kWindowStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
const DWORD kWindowExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;

void PaintPagePicture() {
  switch (currentPage) {
    case 0:
      DrawFlags();
      break;
    case 1:
      DrawScreen();
      break;
    case 5:
      DrawPagePicture(installDonePicture);
      break;
    case 6:
      DrawPagePicture(uninstallDonePicture);
      break;
    case 7:
      DrawPagePicture(uninstallAskPicture);
      break;
  }
}

// WM_COMMAND of a button (notification 0) or an accelerator (1); true when handled.
bool OnButton(int id) {
  switch (id) {
    case kBackId:
      if (currentPage == 2 || currentPage == 7) ShowPage(1);
      return true;
    case kStartId:
      if (currentPage == 2)
        ShowPage(3);
      else if (currentPage == 7)
        ShowPage(4);
      return true;
    case kQuitId:
      QuitProgram();
      return true;
    case kBrowseId:
      if (currentPage == 2) BrowseFolder();
      return true;
    case kCancelId:
      breakRequested = 1;  // the install run asks at the next file
      return true;
    case kCzechButtonId:
    case kEnglishButtonId:
      czech = id == kCzechButtonId ? 1 : 0;
      ApplyLanguage();
      ShowPage(1);
      return true;
  }
  return false;
}

}  // namespace

bool CreateMainWindow(bool visible) {
  WNDCLASSA windowClass;
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  windowClass.hCursor = nullptr;  // set on every WM_SETCURSOR
  windowClass.hbrBackground = backBrush;
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = setupClassName.Data();
  RegisterClassA(&windowClass);

  RECT outer = {0, 0, kScreenWidth, kScreenHeight};
  AdjustWindowRectEx(&outer, kWindowStyle, FALSE, kWindowExStyle);
  int width = outer.right - outer.left;
  int height = outer.bottom - outer.top;
  mainWindow = CreateWindowExA(kWindowExStyle, setupClassName.Data(), emptyText.Data(),
                               visible ? kWindowStyle : kWindowStyle & ~WS_VISIBLE,
                               (fullScreenWidth - width) / 2, (fullScreenHeight - height) / 2, width, height,
                               nullptr, nullptr, instance, nullptr);
  return mainWindow != nullptr;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      // The class brush has erased the background; the page's picture goes on it.
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      PaintPagePicture();
      return 0;
    }
    case WM_ACTIVATE:
      // The focus goes back to the control that had it, as in a dialog; the
      // default would leave it on the window, where no key reaches a control.
      if (LOWORD(wParam) == WA_INACTIVE) {
        RememberFocus();
      } else if (!HIWORD(wParam) && RestoreFocus()) {
        return 0;
      }
      break;
    case WM_CLOSE:
      // Unattended, closing the window (as taskkill without /F does) stops the
      // run; the program ends when the run has.
      if (switches.mode != kAttended) {
        RequestStop("okno bylo zavřeno", "the window was closed");
        return 0;
      }
      // The window stays; the message loop ends and the program exits.
      PostQuitMessage(0);
      return 0;
    case WM_QUERYENDSESSION:
      if (switches.mode != kAttended) {
        RequestStop("Windows ukončuje relaci", "Windows is ending the session");
        return TRUE;
      }
      break;
    case WM_ENDSESSION:
      // The system ends the process once this returns: end it here, as stopped.
      if (wParam && switches.mode != kAttended) {
        SetExitCode(kExitStopped);
        ExitProgram();
      }
      break;
    case WM_SETCURSOR:
      if (busyCount != 0) {
        SetCursor(waitCursor);
      } else if (currentPage == 1) {
        if (!MenuSetCursor()) break;
      } else {
        SetCursor(arrowCursor);
      }
      return 1;
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && controls[kPartsListSlot] && header->hwndFrom == controls[kPartsListSlot] &&
          (header->code == static_cast<UINT>(NM_CLICK) || header->code == static_cast<UINT>(NM_DBLCLK)))
        ToggleSelectedPart();
      break;
    }
    case WM_TIMER:
      MenuTimerTick();
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, backColor);
      return reinterpret_cast<LRESULT>(backBrush);
    }
    case WM_COMMAND: {
      int code = HIWORD(wParam);
      int id = LOWORD(wParam);
      if (code == EN_KILLFOCUS && id == kDestFieldId) {
        // Leaving the destination field takes what was typed there.
        if (controls[kDestFieldSlot]) {
          destFolder.ReadWindowText(controls[kDestFieldSlot]);
          UpdateFreeSpace();
        }
        return 0;
      }
      if ((code == 0 || code == 1) && OnButton(id)) return 0;
      break;
    }
    case WM_GETOBJECT: {
      LRESULT answer;
      if (AnswerWindowObject(window, wParam, lParam, &answer)) return answer;
      break;
    }
    case kMenuChoiceMessage:
      RunPostedMenuChoice(wParam);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
