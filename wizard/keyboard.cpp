#include "wizard/keyboard.h"

// The wizard's key and click rules are not in yet: every message goes on to
// TranslateMessage and DispatchMessageA unchanged.
bool PreTranslateMessage(MSG*) { return false; }
