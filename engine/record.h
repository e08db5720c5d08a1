// The installation record: registry values, the uninstall entry, the settings
// file and the four shortcuts, and their removal.
#pragma once

// Records a completed install run and shows page 5 (through runView).
void RecordInstallation();

// Removes what RecordInstallation left outside the destination folder (the user
// folder and its settings file stay).
void RemoveInstallationRecord();
