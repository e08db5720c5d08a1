// Windows build only: the wizard's answers to screen readers (Microsoft Active
// Accessibility). The client area of the main window on pages 1, 5, 6 and 7,
// the parts list and the progress bar get objects of our own, made from the
// decisions of accessibility.h; whatever they do not answer, the system's
// standard object of the window answers. Nothing is loaded before a client
// first asks (accessapi.h).
#pragma once

#include "core/platform.h"

// What a default action of a menu item posts to the main window (wParam: the
// item), so that the choice runs from the message loop as Enter runs it, never
// inside the client's call.
enum { kMenuChoiceMessage = WM_APP + 1 };

// WM_GETOBJECT of the main window: true, with the answer, when the client area
// of the current page is ours to describe (pages 1, 5, 6 and 7).
bool AnswerWindowObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT* answer);

// kMenuChoiceMessage: the menu item's choice, while page 1 is shown and no
// message box holds the window.
void RunPostedMenuChoice(WPARAM item);

// The two controls with objects of our own: the parts list names itself and
// gives its items' chosen and installed state; the progress bar takes the status
// line's text as its name. Called right after the control is made; the control's
// window procedure is wrapped to answer WM_GETOBJECT.
enum AccessibleKind { kPartsListObject, kProgressObject, kClientObject };
void ServeAccessibleControl(HWND control, AccessibleKind kind);

// A focus event for the menu: the item the keys chose, else the client area.
// When page 1 appears and when the keys choose another item. (Pages 5, 6 and 7
// need none of their own: the system's event for the button they focus leads a
// screen reader to the client area, which reads their painted texts by then.)
void AnnounceMenuFocus();

// A part was toggled: a state-change event for its list item.
void AnnouncePartToggled(HWND list, int item);
