#include "wizard/keyboard.h"

#include "core/appstate.h"
#include "wizard/accessible.h"
#include "wizard/controls.h"
#include "wizard/keys.h"
#include "wizard/menuinput.h"
#include "wizard/menupage.h"
#include "wizard/pages.h"
#include "wizard/partslist.h"

static_assert(kKeyTab == VK_TAB && kKeyReturn == VK_RETURN && kKeyEscape == VK_ESCAPE && kKeySpace == VK_SPACE &&
                  kKeyPageUp == VK_PRIOR && kKeyPageDown == VK_NEXT && kKeyEnd == VK_END && kKeyHome == VK_HOME &&
                  kKeyLeft == VK_LEFT && kKeyUp == VK_UP && kKeyRight == VK_RIGHT && kKeyDown == VK_DOWN,
              "virtual-key codes");

namespace {

int32_t rememberedFocus = kNoFocus;

struct FocusEntry {
  int32_t id;
  int slot;
};
const FocusEntry kFocusTable[] = {
    {kBackId, kBackSlot},           {kStartId, kStartSlot},   {kQuitId, kQuitSlot},
    {kPartsListId, kPartsListSlot}, {kDestFieldId, kDestFieldSlot}, {kBrowseId, kBrowseSlot},
    {kCancelId, kCancelSlot},       {kCzechButtonId, kCzechButtonSlot}, {kEnglishButtonId, kEnglishButtonSlot},
};

KeyState CurrentKeyState() {
  KeyState state;
  state.page = currentPage;
  state.focus = FocusedControlId();
  state.focusable = 0;
  for (const FocusEntry& entry : kFocusTable) {
    HWND control = controls[entry.slot];
    if (control && IsWindowEnabled(control) && IsWindowVisible(control)) state.focusable |= FocusBit(entry.id);
  }
  state.menuSelection = menuSelection;
  state.pointerItem = MenuItemAt(mouseX, mouseY);
  return state;
}

bool Apply(const KeyAction& action, MSG* message) {
  if (action.togglePart) ToggleSelectedPart();
  if (action.focus != kNoFocus) FocusControl(action.focus);
  if (action.toPartsList && controls[kPartsListSlot]) message->hwnd = controls[kPartsListSlot];
  if (action.enterAsSpace) message->wParam = VK_SPACE;
  if (action.setSelection) {
    bool changed = menuSelection != action.selection;
    menuSelection = action.selection;
    DrawScreen();
    if (changed) AnnounceMenuFocus();
  }
  if (action.requestBreak) breakRequested = 1;
  if (action.chooseItem >= 0) ChooseMenuItem(action.chooseItem);
  if (action.quit) QuitProgram();
  return action.consumed;
}

}  // namespace

bool PreTranslateMessage(MSG* message) {
  switch (message->message) {
    case WM_KEYDOWN:
      return Apply(DecideKeyDown(CurrentKeyState(), static_cast<int32_t>(message->wParam), GetKeyState(VK_SHIFT) < 0),
                   message);
    case WM_KEYUP:
      return Apply(DecideKeyUp(CurrentKeyState(), static_cast<int32_t>(message->wParam)), message);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return Apply(DecideClick(CurrentKeyState()), message);
  }
  return false;
}

int32_t FocusedControlId() {
  HWND focus = GetFocus();
  if (!focus) return kNoFocus;
  for (const FocusEntry& entry : kFocusTable)
    if (controls[entry.slot] == focus) return entry.id;
  return kNoFocus;
}

void FocusControl(int32_t id) {
  for (const FocusEntry& entry : kFocusTable)
    if (entry.id == id && controls[entry.slot]) {
      rememberedFocus = id;  // first: SetFocus may activate the window, which restores it
      SetFocus(controls[entry.slot]);
    }
}

void RememberFocus() { rememberedFocus = FocusedControlId(); }

bool RestoreFocus() {
  for (const FocusEntry& entry : kFocusTable) {
    HWND control = controls[entry.slot];
    if (entry.id == rememberedFocus && control && IsWindowEnabled(control) && IsWindowVisible(control)) {
      SetFocus(control);
      return true;
    }
  }
  return false;
}
