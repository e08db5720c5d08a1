// The installation record: registry values, the uninstall entry, the settings
// file and the four shortcuts, and their removal.
#pragma once

#include "core/text.h"

// The version key's value that tells whether group g is installed: "Group<g>".
Text GroupValueName(int g);

// Records a completed install run and shows page 5 (through runView).
void RecordInstallation();

// Removes what RecordInstallation left outside the destination folder (the user
// folder and its settings file stay).
void RemoveInstallationRecord();
