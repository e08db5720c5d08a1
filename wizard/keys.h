// The wizard's key and click rules as plain decisions: what a key press, a key
// release or a mouse click does on the current page, given the focus and the
// menu state. keyboard.cpp reads that state from the window and carries out the
// answer, so the rules themselves need no window.
#pragma once

#include <stdint.h>

// Virtual-key codes (the system's values; keyboard.cpp checks them).
enum WizardKey : int32_t {
  kKeyTab = 0x09,
  kKeyReturn = 0x0D,
  kKeyEscape = 0x1B,
  kKeySpace = 0x20,
  kKeyPageUp = 0x21,
  kKeyPageDown = 0x22,
  kKeyEnd = 0x23,
  kKeyHome = 0x24,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
};

enum { kNoFocus = -1 };  // no control of the focus table has the focus

// What the rules read.
struct KeyState {
  int32_t page;           // currentPage
  int32_t focus;          // the focused control's id, or kNoFocus
  uint64_t focusable;     // FocusBit of every control that can take the focus now
  int32_t menuSelection;  // -1, or the item chosen with the keys
  int32_t pointerItem;    // the menu item under the last pointer sample, or -1
};

// The bit of a control id (13000 to 13063) in KeyState::focusable.
inline uint64_t FocusBit(int32_t id) { return uint64_t(1) << (id - 13000); }

// What to do, in this order; consumed messages go no further.
struct KeyAction {
  bool togglePart = false;    // ToggleSelectedPart
  int32_t focus = kNoFocus;   // FocusControl(focus)
  bool toPartsList = false;   // the message goes to the parts list instead
  bool enterAsSpace = false;  // the message's wParam becomes VK_SPACE
  bool setSelection = false;  // menuSelection = selection, then DrawScreen
  int32_t selection = -1;
  bool requestBreak = false;  // breakRequested = 1
  int32_t chooseItem = -1;    // ChooseMenuItem(chooseItem)
  bool quit = false;          // the Quit action
  bool consumed = false;
};

KeyAction DecideKeyDown(const KeyState& state, int32_t key, bool shift);
KeyAction DecideKeyUp(const KeyState& state, int32_t key);
// A left click or double click: the item under the last pointer sample on page 1.
KeyAction DecideClick(const KeyState& state);
