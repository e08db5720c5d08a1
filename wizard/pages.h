// The wizard's pages and the page switch.
//   0 language   1 menu   2 selection   3 install progress   4 uninstall progress
//   5 install finished   6 uninstall finished   7 uninstall question
#pragma once

#include <stdint.h>

#include "wizard/picture.h"

// The only way to change the page: destroys the previous page's controls and sets
// up the new one. Pages 3 and 4 run the install and the uninstall inside their
// set-up; the runs end by switching the page themselves, so switches nest.
void ShowPage(int32_t page);

// Bracket a busy section: the wait cursor shows while one is open.
void BeginWaitCursor();
void EndWaitCursor();

// The page pictures: the two flags of page 0, the 504 x 300 picture of pages 5 to 7.
void DrawFlags();
void DrawPagePicture(const Picture& picture);

// Hides the window and closes it; the message loop then ends the program.
void QuitProgram();
