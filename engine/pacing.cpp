#include "engine/pacing.h"

#include "core/platform.h"
#include "core/switches.h"
#include "core/startup.h"
#include "engine/runview.h"

namespace {

struct Pace {
  DWORD nameShown;  // GetTickCount when the line last changed
  DWORD pumped;     // ... and of the last pump
  int32_t position;  // last position sent, -1: none yet
};
Pace pace;
Text waitingName;  // the name the line is still to show; empty: none (a path never is)

// Unsigned difference: right across the wrap of the tick count after 49.7 days.
bool Due(DWORD now, DWORD since, DWORD interval) { return now - since >= interval; }

void PutName(const Text& path, DWORD now) {
  runView.setFileName(path);
  pace.nameShown = now;
  waitingName = Text();
}

}  // namespace

void BeginPacing() {
  DWORD now = GetTickCount();
  pace.nameShown = now - kNameInterval;
  pace.pumped = now - kPumpInterval;
  pace.position = -1;
  waitingName = Text();
}

void ShowFileName(const Text& path, uint32_t size) {
  DWORD now = GetTickCount();
  if (size >= kNamedAtOnce || Due(now, pace.nameShown, kNameInterval)) {
    PutName(path, now);
    return;
  }
  waitingName = path;
}

void ShowWaitingFileName() {
  if (waitingName.Length() != 0) PutName(waitingName, GetTickCount());
}

void ClearFileName() { PutName(Text(), GetTickCount()); }

void ShowPosition(int32_t position) {
  if (position == pace.position) return;
  pace.position = position;
  runView.setProgress(position);
}

void PumpWhenDue() {
  DWORD now = GetTickCount();
  if (waitingName.Length() != 0 && Due(now, pace.nameShown, kNameInterval)) PutName(waitingName, now);
  if (Due(now, pace.pumped, kPumpInterval)) PumpNow();
}

void PumpNow() {
  PumpMessages();
  pace.pumped = GetTickCount();
}

void PumpAfterFile() {
  if (switches.mode == kAttended)
    PumpNow();
  else
    PumpWhenDue();
}
