#include "wizard/controls.h"

#include "core/appstate.h"

HWND controls[kControlSlotCount];

namespace {

const DWORD kButton = BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP | WS_GROUP;
const DWORD kPartsListStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SHAREIMAGELISTS | LVS_NOCOLUMNHEADER;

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

// In slot order. Quit's x differs by page and is given when it is made; the space
// values get their texts when they are made.
const ControlSpec kControls[kControlSlotCount] = {
    {kBackId, "BUTTON", kButton, 0, 248, 344, 100, 26, "< Zpět", "< Back", true},
    {kStartId, "BUTTON", kButton | BS_DEFPUSHBUTTON, 0, 348, 344, 100, 26, "Start", "Start", true},
    {kQuitId, "BUTTON", kButton, 0, 254, 344, 100, 26, "Konec", "Quit", true},
    {kSeparatorId, "STATIC", SS_ETCHEDHORZ, 0, 10, 326, 588, 6, nullptr, nullptr, false},
    // The list gets its image list and font from FillPartsList, in that order.
    {kPartsListId, "SysListView32", kPartsListStyle, WS_EX_CLIENTEDGE, 10, 40, 300, 220, nullptr, nullptr, false},
    {kHeadingId, "STATIC", SS_CENTER, 0, 0, 10, 608, 18,
     "Vyberte instalované části a cílovou složku. Stiskem tlačítka 'Start' zahájíte instalaci.",
     "Select installed parts and destination folder. By pressing 'Start' you begin installation.", false},
    {kDestLabelId, "STATIC", SS_LEFT, 0, 10, 272, 200, 20, "Cílová složka:", "Destination folder:", true},
    {kDestFieldId, "EDIT", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE, 20, 291, 458, 20, nullptr,
     nullptr, true},
    {kBrowseId, "BUTTON", kButton, 0, 488, 284, 100, 26, "Procházet...", "Browse...", true},
    {kFrameId, "STATIC", SS_ETCHEDFRAME, 0, 320, 40, 278, 150, nullptr, nullptr, false},
    {kRequiredSpaceId, "STATIC", SS_LEFT, 0, 330, 210, 180, 18, "Požadované volné místo:", "Required free space:",
     true},
    {kRequiredSpaceId, "STATIC", SS_RIGHT, 0, 510, 210, 70, 18, nullptr, nullptr, true},
    {kFreeSpaceLabelId, "STATIC", SS_LEFT, 0, 330, 235, 180, 18, "Volné místo na cílovém disku:",
     "Free space on destination disk:", true},
    {kFreeSpaceValueId, "STATIC", SS_RIGHT, 0, 510, 235, 70, 18, nullptr, nullptr, true},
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

}  // namespace

void MakeControl(int slot, int x, const char* czechText, const char* englishText) {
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
  if (control && spec.varFont)
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), TRUE);
}

void ShowControlText(int slot, const Text& text) {
  if (controls[slot]) text.WriteWindowText(controls[slot]);
}

void DestroyControls() {
  for (int slot = 0; slot < kControlSlotCount; slot++) {
    HWND control = controls[slot];
    // The slot is cleared first: a control that loses the focus while it goes
    // (the destination field's EN_KILLFOCUS) is no longer found by its handlers.
    controls[slot] = nullptr;
    if (control) DestroyWindow(control);
  }
}
