// The main window: its class and the window procedure.
#pragma once

#include "core/platform.h"

// Registers the window class and creates the main window (mainWindow), centred on
// the screen with a 608 x 384 client area and an empty title; hidden unless
// visible (a run with switches shows it once it knows it is wanted). False when
// the window cannot be created.
bool CreateMainWindow(bool visible);

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
