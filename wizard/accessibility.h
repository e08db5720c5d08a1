// What a screen reader is told about the parts of the wizard that are painted
// or drawn as images: the four menu items of page 1, the messages painted on
// pages 5, 6 and 7, the chosen and installed state of the parts list's items.
// Plain decisions over the application state; accessible.cpp answers the
// system's accessibility questions with them.
#pragma once

#include <stdint.h>

#include "core/text.h"

// Roles, states and directions: the system's values (accessible.cpp checks them).
enum AccessRole : int32_t {
  kRoleListItem = 0x22,
  kRoleStaticText = 0x29,
  kRolePushButton = 0x2B,
};

const uint32_t kStateUnavailable = 0x1;
const uint32_t kStateSelected = 0x2;
const uint32_t kStateFocused = 0x4;
const uint32_t kStateChecked = 0x10;
const uint32_t kStateReadOnly = 0x40;
const uint32_t kStateHotTracked = 0x80;
const uint32_t kStateFocusable = 0x100000;
const uint32_t kStateSelectable = 0x200000;

enum AccessDirection : int32_t {
  kNavigateUp = 1,
  kNavigateDown = 2,
  kNavigateLeft = 3,
  kNavigateRight = 4,
  kNavigateNext = 5,
  kNavigatePrevious = 6,
  kNavigateFirstChild = 7,
  kNavigateLastChild = 8,
};

// A rectangle in the client area of the window the element belongs to.
struct AccessRect {
  int32_t x, y, width, height;
};

// A child that is no window of its own. Child ids count from 1; 0 is the object itself.
struct AccessElement {
  int32_t role = 0;
  uint32_t state = 0;
  Text name;
  Text description;  // empty: none
  Text action;       // the name of the default action; empty: none
  AccessRect place = {0, 0, 0, 0};
};

// The painted children of the main window's client area on the current page:
// the four menu items on page 1, the message and its note on pages 5, 6 and 7,
// none on the other pages.
int32_t PageElementCount();
// Element index (from 0) of the current page; false when there is none.
bool PageElement(int32_t index, AccessElement* element);
// The element of the current page at client point (x, y), or -1.
int32_t PageElementAt(int32_t x, int32_t y);

// A menu item as the screen shows it: unavailable when grey, always focusable,
// focused when the keys have chosen it, hot-tracked when the pointer highlights
// it (no key choice, the last pointer sample on its row).
uint32_t MenuItemState(int32_t item);

// The parts list's own name.
const char* PartsListName();
// The list item of group g: its name, the chosen state as checked, its size
// and, when the group is installed, "installed" as its description. listState
// holds kStateSelected and kStateFocused as the list shows them.
void PartElement(int32_t group, uint32_t listState, AccessElement* element);

// A move from child from (0: the object itself) among count children in a
// direction: the child id reached, 0 when there is none that way, -1 when the
// move leaves the object (the system's object of the window answers it).
int32_t NavigateChildren(int32_t count, int32_t from, int32_t direction);
