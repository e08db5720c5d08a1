// The application state: the globals of the run that more than one subsystem uses.
#pragma once

#include <stdint.h>

#include "core/buffers.h"
#include "core/optional.h"  // diskFreeSpaceEx, which the parts list reads
#include "core/platform.h"
#include "core/text.h"

enum { kGroupCount = 9 };

struct GroupEntry {
  const char* name;         // as the parts list shows it, in the table's language
  uint8_t defaultSelected;  // copied into selected when the menu page starts a fresh installation
  uint8_t selected;         // the user wants the group installed
  uint8_t installed;        // the group is installed now
  ByteBuffer fileList;      // the group's file list from the package reader; cleared when none
};

// Language, mode, installed state
extern int32_t czech;
extern int32_t uninstallMode;
extern int32_t freshInstall;
extern Text ownPath;
extern Text destFolder;
extern Text pendingProgram;
extern Text pendingFolder;  // the pending program's current folder; empty: the caller's
extern HANDLE pendingImage;  // its file, held unchangeable until it has started; null: none
extern GroupEntry czechGroups[kGroupCount];
extern GroupEntry englishGroups[kGroupCount];
extern GroupEntry* currentGroups;
extern int32_t breakRequested;
// Shortcuts and the user folder go to the all-users (common) shell folders of
// HKEY_LOCAL_MACHINE instead of the current user's.
extern int32_t allUsers;

// System and window resources
extern HINSTANCE instance;
extern HWND mainWindow;
extern int fullScreenWidth;
extern int fullScreenHeight;
extern BITMAPINFO* drawInfo;  // 1064 bytes: header and 256 colours
extern COLORREF backColor;
extern HBRUSH backBrush;
extern HPALETTE palette;
extern uint8_t* screenBuffer;  // 608 x 384 palette indexes
extern HCURSOR handCursor;
extern HCURSOR arrowCursor;
extern HCURSOR waitCursor;
extern HIMAGELIST partImages;
extern UINT_PTR timerId;
extern int32_t currentPage;
extern int32_t busyCount;

// Global texts, made at start-up after the memory manager is up (ConstructGlobalTexts).
extern Text emptyText;
extern Text setupClassName;      // "TovanSetupClass"
extern Text mainFrameClassName;  // "TovanMainFrameClass"
extern Text productKey;
extern Text versionKey;
extern Text uninstallListKey;
extern Text uninstallEntryKey;

void ConstructGlobalTexts();

// The Czech text when czech is 1, else the English one.
const char* ChooseCString(const char* czechText, const char* englishText);
