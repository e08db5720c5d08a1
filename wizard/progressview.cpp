/*
 * Hands the runs a RunView whose functions show status and file-name text, set the progress bar,
 * focus Cancel, switch the wait cursor and change pages.
 */
#include "wizard/progressview.h"

#include "wizard/controls.h"
#include "wizard/keyboard.h"
#include "wizard/pages.h"

namespace {

void SetStatus(const Text& text) { ShowControlText(kStatusSlot, text); }
void SetFileName(const Text& text) { ShowControlText(kFileNameSlot, text); }

void SetProgress(int32_t position) {
  // With no control in the progress slot, the position is dropped.
  if (controls[kProgressSlot]) SendMessageA(controls[kProgressSlot], PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void FocusCancel() { FocusControl(kCancelId); }

}  // namespace

RunView ProgressPageView() {
  // Aggregate initialisation fills RunView's members in their declared order.
  RunView view = {SetStatus, SetFileName, SetProgress, FocusCancel, BeginWaitCursor, EndWaitCursor, ShowPage};
  return view;
}
