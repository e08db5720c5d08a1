// Keys and mouse clicks of the wizard, before the message loops hand a message on.
#pragma once

#include "core/platform.h"

// Called by both message loops for every message taken from the queue, before
// TranslateMessage and DispatchMessageA; true when the message is consumed and
// must not be handed on. It may change the message's target window and wParam.
bool PreTranslateMessage(MSG* message);
