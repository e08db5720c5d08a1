// The child controls of the wizard's pages: their ids, one handle slot each, and
// the table they are made from (class, style, position, size, texts, font).
#pragma once

#include "core/platform.h"
#include "core/text.h"

// Control ids; other programs (and the tests) find the controls by them.
enum ControlId {
  kBackId = 13000,
  kStartId = 13001,
  kQuitId = 13002,
  kSeparatorId = 13003,
  kPartsListId = 13004,
  kHeadingId = 13005,
  kDestLabelId = 13008,
  kDestFieldId = 13009,
  kBrowseId = 13010,
  kFrameId = 13011,
  kRequiredSpaceId = 13018,  // the label and the value share it
  kFreeSpaceLabelId = 13020,
  kFreeSpaceValueId = 13021,
  kCancelId = 13022,
  kProgressId = 13023,
  kStatusId = 13024,
  kFileNameId = 13025,
  kPercentFirstId = 13026,  // 13026 to 13030: "0%" to "100%"
  kCzechButtonId = 13031,
  kEnglishButtonId = 13032,
};

// One handle slot per control; null while the control does not exist.
enum ControlSlot {
  kBackSlot,
  kStartSlot,
  kQuitSlot,
  kSeparatorSlot,
  kPartsListSlot,
  kHeadingSlot,
  kDestLabelSlot,
  kDestFieldSlot,
  kBrowseSlot,
  kFrameSlot,
  kRequiredLabelSlot,
  kRequiredValueSlot,
  kFreeLabelSlot,
  kFreeValueSlot,
  kCancelSlot,
  kProgressSlot,
  kStatusSlot,
  kFileNameSlot,
  kPercentSlot0,
  kPercentSlot4 = kPercentSlot0 + 4,
  kCzechButtonSlot,
  kEnglishButtonSlot,
  kControlSlotCount
};
extern HWND controls[kControlSlotCount];

// Makes the control of the slot unless it exists. x < 0 keeps the table's x; a
// Czech text given here replaces the table's texts (englishText then is the
// English one). The text is chosen for the current language now.
void MakeControl(int slot, int x = -1, const char* czechText = nullptr, const char* englishText = nullptr);

// Shows text in the control of the slot, if it exists.
void ShowControlText(int slot, const Text& text);

// Destroys every control that exists and clears its slot.
void DestroyControls();
