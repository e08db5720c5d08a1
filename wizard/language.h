// The language of the wizard: applying czech to everything that shows it.
#pragma once

// Applies czech: the group table, the main window's title and the wizard pictures.
// Called by start-up and by the language buttons.
void ApplyLanguage();
