// How often the runs touch the window while they work. Under a real window
// system a new text on the file-name line (written and repainted) costs more
// than writing a small file, a pump is a round trip to the window system even
// when nothing waits, and a person sees no more than about 30 changes a second.
// So the line takes a new name at most every kNameInterval, always the latest,
// at once for a large file, and always before a box shows; the progress bar is sent only a position it
// does not have; within a file the pumps are spaced by kPumpInterval. With a
// person at the screen a run still pumps after every completed file, before it
// reads breakRequested.
#pragma once

#include <stdint.h>

#include "core/text.h"

enum {
  kNameInterval = 33,          // ms between two names on the file-name line
  kPumpInterval = 15,          // ms between two pumps within a file
  kNamedAtOnce = 256 * 1024,   // a file of this size or more is named at once
};

// A run (or a pass of one) starts: the next name, position and pump go at once.
void BeginPacing();

// The file-name line: shows path now when the line last changed kNameInterval
// ago or more, or when the file has kNamedAtOnce bytes or more (it is written
// long enough to be read, and a person looking then sees its own name);
// otherwise path waits, replacing a name that was waiting.
void ShowFileName(const Text& path, uint32_t size);

// A waiting name goes on the line now: before a box, so that the line names the
// file the box is about.
void ShowWaitingFileName();

// Clears the line (and forgets a waiting name).
void ClearFileName();

// The progress bar at position, sent only when it differs from the last one sent.
void ShowPosition(int32_t position);

// Pumps messages when the last pump is kPumpInterval ago or more; a waiting
// name goes on the line first once it is due.
void PumpWhenDue();

// Pumps messages now.
void PumpNow();

// After a completed file, before the break check. With a person at the screen
// the pump comes now, so that a Cancel pressed during the file is answered right
// after it. Unattended nobody presses Cancel (it is not offered), and a request
// to stop (the window closed, the session ending) loses nothing by waiting for
// the paced pump: a round trip to the window system per file would cost more
// than the write of a small file.
void PumpAfterFile();
