// Keys and mouse clicks of the wizard, before the message loops hand a message on,
// and the focus operations that address controls by id.
#pragma once

#include <stdint.h>

#include "core/platform.h"

// Called by both message loops for every message taken from the queue, before
// TranslateMessage and DispatchMessageA; true when the message is consumed and
// must not be handed on. It may change the message's target window and wParam.
bool PreTranslateMessage(MSG* message);

// The id of the focused control of the focus table (Back, Start, Quit, parts
// list, destination field, Browse, Cancel, the language buttons), or -1.
int32_t FocusedControlId();

// SetFocus on the control of that id; ids outside the focus table do nothing.
// The control is remembered as the one to give the focus back to.
void FocusControl(int32_t id);

// The main window's activation, as a dialog handles it: deactivated, it remembers
// the focused control; activated again (Alt+Tab back, a box or the folder picker
// closed), it gives that control the focus back. False when there is none that
// can take it, and the system's default (the focus on the window) applies.
void RememberFocus();
bool RestoreFocus();
