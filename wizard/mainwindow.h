// The main window: its class, the window procedure, the child controls of the
// pages and the page switch.
#pragma once

#include "core/platform.h"

// Control ids of the pages' child controls.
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
  kHeadingSlot,
  kDestLabelSlot,
  kDestFieldSlot,
  kBrowseSlot,
  kFrameSlot,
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

// Registers the window class and creates the main window (mainWindow), centred on
// the screen with a 608 x 384 client area and an empty title. False when the
// window cannot be created.
bool CreateMainWindow();

// The page switch, the only way to change the page (0 to 7): destroys the previous
// page's controls and sets up the new page.
void ShowPage(int32_t page);

// Bracket a busy section: the wait cursor shows while one is open.
void BeginWaitCursor();
void EndWaitCursor();

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
