// The parts list of the selection page and the space texts beside it.
#pragma once

// Creates the list with its two columns and the nine groups, item 0 selected;
// nothing when the list exists.
void FillPartsList();

// Creates the four space texts that do not exist yet, then applies the Start rule.
void CreateSpaceTexts();

// Toggles the group of the list's selected item (nothing without one), updates its
// image and the required space.
void ToggleSelectedPart();

// Recomputes the required space, shows it and applies the Start rule.
void UpdateRequiredSpace();

// Normalises destFolder (shown in the destination field when it changed), reads
// the free space of its drive and shows it.
void UpdateFreeSpace();
