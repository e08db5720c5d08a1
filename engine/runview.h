// What the install and uninstall runs show while they work, and the page they end
// on. The runs sit below the wizard, so the wizard hands them its progress page
// through this table (SetRunView); host tests hand them a recorder.
#pragma once

#include <stdint.h>

#include "core/text.h"

struct RunView {
  void (*setStatus)(const Text& text);    // the status line
  void (*setFileName)(const Text& text);  // the file-name line
  void (*setProgress)(int32_t position);  // the progress bar, 0 to 128
  void (*focusCancel)();                  // the focus back to Cancel (13022)
  void (*beginWait)();                    // the wait cursor, nested
  void (*endWait)();
  void (*showPage)(int32_t page);         // the page switch that ends a run
};

// Entries left null do nothing.
void SetRunView(const RunView& view);
extern RunView runView;
