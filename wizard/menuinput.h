// The menu page on the window: the timer's pointer sampling and animation, the
// cursor over the menu, and carrying out the items.
#pragma once

#include <stdint.h>

// WM_TIMER, on every page.
void MenuTimerTick();

// WM_SETCURSOR on page 1 while nothing is busy; false when the message belongs to
// DefWindowProcA (the pointer lies outside the client area).
bool MenuSetCursor();

// Carries out item 0 Install, 1 Add/Remove, 2 Uninstall or 3 Quit; an item that
// does not apply does nothing.
void ChooseMenuItem(int32_t item);
