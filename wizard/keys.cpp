#include "wizard/keys.h"

#include "wizard/controls.h"
#include "wizard/menupage.h"

namespace {

// Focus cycles in the order of Right (and Down); Left and Up run them backwards.
const int32_t kLanguageCycle[] = {kCzechButtonId, kEnglishButtonId, kQuitId};
const int32_t kSelectionCycle[] = {kBackId, kStartId, kQuitId, kBrowseId, kPartsListId};
const int32_t kQuestionCycle[] = {kBackId, kStartId, kQuitId};
// Tab on page 2 also visits the destination field, between the list and Back.
const int32_t kSelectionTabCycle[] = {kPartsListId, kDestFieldId, kBackId, kStartId, kQuitId, kBrowseId};

template <int N>
KeyAction Move(const int32_t (&cycle)[N], const KeyState& state, bool forward) {
  KeyAction action;
  int at = -1;
  for (int i = 0; i < N; i++)
    if (cycle[i] == state.focus) at = i;
  if (at < 0) return action;  // the focus is not on the cycle: the key goes on
  action.consumed = true;
  // A control that cannot take the focus (no Back on the uninstaller's page 7,
  // Browse disabled in change mode) is passed over in the same direction.
  for (int step = 1; step < N; step++) {
    int32_t next = cycle[(at + (forward ? step : N - step)) % N];
    if (state.focusable & FocusBit(next)) {
      action.focus = next;
      break;
    }
  }
  return action;
}

KeyAction EnterAsSpace() {
  KeyAction action;
  action.enterAsSpace = true;
  return action;
}

KeyAction Quit() {
  KeyAction action;
  action.quit = true;
  action.consumed = true;
  return action;
}

KeyAction Select(int32_t item) {
  KeyAction action;
  action.setSelection = true;
  action.selection = item;
  action.consumed = true;
  return action;
}

bool IsForward(int32_t key) { return key == kKeyRight || key == kKeyDown; }
bool IsArrow(int32_t key) { return key == kKeyLeft || key == kKeyUp || key == kKeyRight || key == kKeyDown; }

KeyAction LanguagePage(const KeyState& state, int32_t key) {
  if (key == kKeyReturn) return EnterAsSpace();
  if (key == kKeyEscape) return Quit();
  if (IsArrow(key)) return Move(kLanguageCycle, state, IsForward(key));
  return KeyAction();
}

KeyAction MenuPage(const KeyState& state, int32_t key) {
  switch (key) {
    case kKeyReturn:
      if (state.menuSelection >= 0 && state.menuSelection < kMenuItemCount) {
        KeyAction action;
        action.chooseItem = state.menuSelection;
        action.consumed = true;
        return action;
      }
      return DecideClick(state);
    case kKeyEscape:
      return Quit();
    case kKeyHome:
      return Select(0);
    case kKeyEnd:
      return Select(kMenuItemCount - 1);
    case kKeyLeft:
    case kKeyUp:
      return Select(state.menuSelection - 1 < 0 ? kMenuItemCount - 1 : state.menuSelection - 1);
    case kKeyRight:
    case kKeyDown:
      return Select(state.menuSelection + 1 > kMenuItemCount - 1 ? 0 : state.menuSelection + 1);
  }
  return KeyAction();
}

KeyAction SelectionPage(const KeyState& state, int32_t key) {
  KeyAction action;
  switch (key) {
    case kKeyReturn:
    case kKeySpace:
      if (state.focus == kPartsListId)
        action.togglePart = true;
      else if (state.focus != kDestFieldId)
        action.enterAsSpace = true;
      // In the destination field Enter stays Enter: as Space it would be typed
      // into the path as a blank.
      return action;
    case kKeyEscape:
      return Quit();
    case kKeyHome:
    case kKeyEnd:
      if (state.focus == kDestFieldId) return action;  // the field moves its caret
      [[fallthrough]];
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyUp:
    case kKeyDown:
      // Into the list, which then moves its own selection with the key.
      action.focus = kPartsListId;
      action.toPartsList = true;
      return action;
    case kKeyLeft:
    case kKeyRight:
      return Move(kSelectionCycle, state, key == kKeyRight);
  }
  return action;
}

KeyAction KeyOnPage(const KeyState& state, int32_t key) {
  switch (state.page) {
    case 0:
      return LanguagePage(state, key);
    case 1:
      return MenuPage(state, key);
    case 2:
      return SelectionPage(state, key);
    case 3:
      if (key == kKeyReturn) return EnterAsSpace();
      if (key == kKeyEscape) {
        // As Cancel: the run asks at the next file whether to break off; the key
        // goes on. Where Cancel is disabled (an unattended run), neither acts.
        KeyAction action;
        action.requestBreak = (state.focusable & FocusBit(kCancelId)) != 0;
        return action;
      }
      break;
    case 5:
    case 6:
      if (key == kKeyReturn) return EnterAsSpace();
      if (key == kKeyEscape) return Quit();
      break;
    case 7:
      if (key == kKeyReturn) return EnterAsSpace();
      if (key == kKeyEscape) return Quit();
      if (IsArrow(key)) return Move(kQuestionCycle, state, IsForward(key));
      break;
  }
  return KeyAction();  // page 4 and keys a page does not name go on unchanged
}

}  // namespace

KeyAction DecideKeyDown(const KeyState& state, int32_t key, bool shift) {
  if (key == kKeyTab) {
    // Page 2 runs through its Tab cycle. Elsewhere Tab acts as Right and
    // Shift+Tab as Left; the message keeps VK_TAB.
    if (state.page == 2) return Move(kSelectionTabCycle, state, !shift);
    key = shift ? kKeyLeft : kKeyRight;
  }
  return KeyOnPage(state, key);
}

KeyAction DecideKeyUp(const KeyState& state, int32_t key) {
  // Enter is released as Space wherever it was pressed as Space, so that the
  // focused button is pressed and released.
  bool enterPages = state.page == 0 || state.page == 3 || state.page == 5 || state.page == 6 || state.page == 7 ||
                    (state.page == 2 && state.focus != kPartsListId);
  if (key == kKeyReturn && enterPages) return EnterAsSpace();
  return KeyAction();
}

KeyAction DecideClick(const KeyState& state) {
  KeyAction action;
  if (state.page != 1 || state.pointerItem < 0 || state.pointerItem >= kMenuItemCount) return action;
  action.chooseItem = state.pointerItem;
  // Quit ends the program; the other items let the click go on to the window.
  action.consumed = state.pointerItem == kQuitItem;
  return action;
}
