#include "wizard/mainwindow.h"

#include "core/appstate.h"
#include "core/registry.h"
#include "core/startup.h"
#include "wizard/language.h"

HWND controls[kControlSlotCount];

namespace {

const DWORD kWindowStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
const DWORD kWindowExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
const DWORD kButton = BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP | WS_GROUP;

struct ControlSpec {
  int id;
  const char* className;
  DWORD style;  // besides WS_CHILD | WS_VISIBLE
  DWORD exStyle;
  int x, y, width, height;
  const char* czechText;  // null: no text
  const char* englishText;
  bool varFont;  // ANSI_VAR_FONT rather than the system font
};

// In slot order. Quit's x differs by page and is given when it is made.
const ControlSpec kControls[kControlSlotCount] = {
    {kBackId, "BUTTON", kButton, 0, 248, 344, 100, 26, "< Zpět", "< Back", true},
    {kStartId, "BUTTON", kButton | BS_DEFPUSHBUTTON, 0, 348, 344, 100, 26, "Start", "Start", true},
    {kQuitId, "BUTTON", kButton, 0, 254, 344, 100, 26, "Konec", "Quit", true},
    {kSeparatorId, "STATIC", SS_ETCHEDHORZ, 0, 10, 326, 588, 6, nullptr, nullptr, false},
    {kHeadingId, "STATIC", SS_CENTER, 0, 0, 10, 608, 18,
     "Vyberte instalované části a cílovou složku. Stiskem tlačítka 'Start' zahájíte instalaci.",
     "Select installed parts and destination folder. By pressing 'Start' you begin installation.", false},
    {kDestLabelId, "STATIC", SS_LEFT, 0, 10, 272, 200, 20, "Cílová složka:", "Destination folder:", true},
    {kDestFieldId, "EDIT", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE, 20, 291, 458, 20, nullptr,
     nullptr, true},
    {kBrowseId, "BUTTON", kButton, 0, 488, 284, 100, 26, "Procházet...", "Browse...", true},
    {kFrameId, "STATIC", SS_ETCHEDFRAME, 0, 320, 40, 278, 150, nullptr, nullptr, false},
    {kCancelId, "BUTTON", kButton, 0, 254, 344, 100, 26, "Storno", "Cancel", true},
    {kProgressId, "msctls_progress32", 0, WS_EX_CLIENTEDGE, 20, 200, 568, 20, nullptr, nullptr, false},
    {kStatusId, "STATIC", SS_CENTER, 0, 30, 100, 548, 20, "Probíhá instalace aplikace Vimo ...",
     "Proceeding installation of the Tovan application ...", false},
    {kFileNameId, "STATIC", SS_LEFT, 0, 20, 170, 578, 20, nullptr, nullptr, true},
    {kPercentFirstId, "STATIC", SS_CENTER, 0, 5, 225, 30, 20, "0%", "0%", true},
    {kPercentFirstId + 1, "STATIC", SS_CENTER, 0, 147, 225, 30, 20, "25%", "25%", true},
    {kPercentFirstId + 2, "STATIC", SS_CENTER, 0, 289, 225, 30, 20, "50%", "50%", true},
    {kPercentFirstId + 3, "STATIC", SS_CENTER, 0, 431, 225, 30, 20, "75%", "75%", true},
    {kPercentFirstId + 4, "STATIC", SS_CENTER, 0, 566, 225, 30, 20, "100%", "100%", true},
    {kCzechButtonId, "BUTTON", kButton, 0, 270, 104, 150, 44, "Česky (Czech)", "Česky (Czech)", true},
    {kEnglishButtonId, "BUTTON", kButton, 0, 270, 204, 150, 44, "English", "English", true},
};

// Makes the control of the slot unless it exists; x < 0 keeps the table's x, and
// texts given here replace the table's.
void MakeControl(int slot, int x = -1, const char* czechText = nullptr, const char* englishText = nullptr) {
  if (controls[slot]) return;
  const ControlSpec& spec = kControls[slot];
  if (!czechText) {
    czechText = spec.czechText;
    englishText = spec.englishText;
  }
  const char* text = czechText ? ChooseCString(czechText, englishText) : emptyText.Data();
  HWND control = CreateWindowExA(spec.exStyle, spec.className, text, WS_CHILD | WS_VISIBLE | spec.style,
                                 x < 0 ? spec.x : x, spec.y, spec.width, spec.height, mainWindow,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(spec.id)), instance, nullptr);
  controls[slot] = control;
  if (control && spec.varFont) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), TRUE);
}

void Focus(int slot) {
  if (controls[slot]) SetFocus(controls[slot]);
}

void MakeProgressControls(bool uninstall) {
  MakeControl(kProgressSlot);
  if (controls[kProgressSlot]) {
    SendMessageA(controls[kProgressSlot], PBM_SETRANGE, 0, MAKELPARAM(0, 128));
    SendMessageA(controls[kProgressSlot], PBM_SETPOS, 0, 0);
  }
  if (uninstall)
    MakeControl(kStatusSlot, -1, "Probíhá odinstalování aplikace Vimo ...",
                "Proceeding uninstallation of the Tovan application ...");
  else
    MakeControl(kStatusSlot);
  MakeControl(kFileNameSlot);
  for (int slot = kPercentSlot0; slot <= kPercentSlot4; slot++) MakeControl(slot);
}

void SetPageCursor() { SetCursor(currentPage == 1 ? handCursor : arrowCursor); }

}  // namespace

bool CreateMainWindow() {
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

  RECT outer = {0, 0, 608, 384};
  AdjustWindowRectEx(&outer, kWindowStyle, FALSE, kWindowExStyle);
  int width = outer.right - outer.left;
  int height = outer.bottom - outer.top;
  mainWindow = CreateWindowExA(kWindowExStyle, setupClassName.Data(), emptyText.Data(), kWindowStyle,
                               (fullScreenWidth - width) / 2, (fullScreenHeight - height) / 2, width, height,
                               nullptr, nullptr, instance, nullptr);
  return mainWindow != nullptr;
}

void ShowPage(int32_t page) {
  currentPage = page;
  for (int slot = 0; slot < kControlSlotCount; slot++) {
    if (controls[slot]) DestroyWindow(controls[slot]);
    controls[slot] = nullptr;
  }

  // The page pictures, the parts list, the space texts and the runs join the
  // set-ups below as those parts come in.
  switch (page) {
    case 0:
      MakeControl(kQuitSlot, 254);
      MakeControl(kCzechButtonSlot);
      MakeControl(kEnglishButtonSlot);
      Focus(czech == 1 ? kCzechButtonSlot : kEnglishButtonSlot);
      MakeControl(kSeparatorSlot);
      SetCursor(arrowCursor);
      break;
    case 1:
      if (freshInstall) {
        destFolder = DefaultDestination();
        for (int g = 0; g < kGroupCount; g++) currentGroups[g].selected = currentGroups[g].defaultSelected;
      } else {
        destFolder = ReadRegText(versionKey, Text::FromCString("Path"));
        for (int g = 0; g < kGroupCount; g++) currentGroups[g].selected = currentGroups[g].installed;
      }
      SetCursor(handCursor);
      break;
    case 2:
      MakeControl(kBackSlot);
      MakeControl(kStartSlot);
      MakeControl(kQuitSlot, 488);
      MakeControl(kBrowseSlot);
      if (!freshInstall && controls[kBrowseSlot]) EnableWindow(controls[kBrowseSlot], FALSE);
      MakeControl(kSeparatorSlot);
      if (freshInstall)
        MakeControl(kHeadingSlot);
      else
        MakeControl(kHeadingSlot, -1,
                    "Změňte výběr nainstalovaných částí. Stiskem tlačítka 'Start' zahájíte změnu instalace.",
                    "Change selection of installed parts. By pressing 'Start' you begin reinstallation.");
      MakeControl(kDestLabelSlot);
      MakeControl(kDestFieldSlot);
      if (controls[kDestFieldSlot]) destFolder.WriteWindowText(controls[kDestFieldSlot]);
      MakeControl(kFrameSlot);
      Focus(kStartSlot);
      SetCursor(arrowCursor);
      break;
    case 3:
    case 4:
      MakeControl(kCancelSlot);
      if (page == 4 && controls[kCancelSlot]) EnableWindow(controls[kCancelSlot], FALSE);
      MakeProgressControls(page == 4);
      MakeControl(kSeparatorSlot);
      Focus(kCancelSlot);
      SetCursor(arrowCursor);
      break;
    case 5:
    case 6:
      MakeControl(kQuitSlot, 254);
      MakeControl(kSeparatorSlot);
      Focus(kQuitSlot);
      SetCursor(arrowCursor);
      break;
    case 7:
      if (!uninstallMode) MakeControl(kBackSlot);
      MakeControl(kStartSlot);
      MakeControl(kQuitSlot, 488);
      MakeControl(kSeparatorSlot);
      Focus(kStartSlot);
      SetCursor(arrowCursor);
      break;
  }
}

void BeginWaitCursor() {
  if (++busyCount != 0) SetCursor(waitCursor);
}

void EndWaitCursor() {
  if (--busyCount == 0) SetPageCursor();
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      // The class brush has erased the background; the page pictures are drawn
      // here once they are composed.
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE:
      // The window stays; the message loop ends and the program exits.
      PostQuitMessage(0);
      return 0;
    case WM_SETCURSOR:
      SetCursor(busyCount != 0 ? waitCursor : arrowCursor);
      return 1;
    case WM_TIMER:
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
      if (code != 0 && code != 1) break;
      switch (LOWORD(wParam)) {
        case kBackId:
          if (currentPage == 2 || currentPage == 7) ShowPage(1);
          return 0;
        case kQuitId:
          ShowWindow(mainWindow, SW_HIDE);
          SendMessageA(mainWindow, WM_CLOSE, 0, 0);
          return 0;
        case kCancelId:
          breakRequested = 1;
          return 0;
        case kCzechButtonId:
        case kEnglishButtonId:
          czech = LOWORD(wParam) == kCzechButtonId ? 1 : 0;
          ApplyLanguage();
          ShowPage(1);
          return 0;
      }
      break;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
