// The installation record: registry values, the uninstall entry, the settings
// file and the four shortcuts, and their removal.
#pragma once

#include <stdint.h>

#include "core/appstate.h"

// Records a completed install run and shows page 5 (through runView).
void RecordInstallation();

// Removes what RecordInstallation left outside the destination folder (the user
// folder and its settings file stay).
void RemoveInstallationRecord();

// Rewrites the uninstall entry's EstimatedSize, when there is an entry, to the KB
// of the groups whose flag is set: the selected ones after a completed run, the
// installed ones after the removal pass of a change.
void RewriteEstimatedSize(uint8_t GroupEntry::*flag);
