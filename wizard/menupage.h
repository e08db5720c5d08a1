// The menu page (page 1): one composed picture with four items, a highlight that
// follows the pointer or the keys, a shadow that moves with the pointer and a
// turning star. This file holds its state and the decisions that need no window;
// menuinput.cpp applies them to the window.
#pragma once

#include <stdint.h>

enum {
  kMenuItemCount = 4,
  kQuitItem = 3,
  kNoItem = -1,
  kNoShadow = -100000,  // shadowX and shadowY before the pointer has first moved
  kStarFrames = 90,
  kMenuTop = 176,  // window rows 176 to 375 hold the four items, 50 rows each
  kMenuItemHeight = 50,
};

// The menu's state; every value signed 32-bit.
extern int32_t menuSelection;     // item chosen with the keys, or -1 when the pointer decides
extern int32_t mouseX, mouseY;    // pointer in client coordinates, sampled by each timer tick
extern int32_t shadowX, shadowY;  // offsets of the shadow, kNoShadow before the first movement
extern int32_t starFrame;         // 0 to 89

// Install applies to a fresh installation, Add/Remove and Uninstall to an
// installed product, Quit always.
bool MenuItemEnabled(int32_t item);

// The item whose band holds the window position: 0 <= x < 608 and 176 <= y < 376
// give (y - 176) / 50, anything else kNoItem.
int32_t MenuItemAt(int32_t x, int32_t y);

// The shadow offsets for a pointer at window (x, y): the shadow pixel under the
// pointer is the one made from the menu point under it.
int32_t ShadowOffsetX(int32_t x);
int32_t ShadowOffsetY(int32_t y);

// The pointer in window coordinates, for the next sample. Where the system cannot
// tell where it is (GetCursorPos fails on a secure desktop or a locked screen) the
// last sample (mouseX, mouseY) stands.
void SamplePointer(int32_t* x, int32_t* y);

// One timer tick with the pointer sampled at window (x, y): the next star frame,
// and new shadow offsets when the pointer has moved (on every page). Tells what
// to show on the window.
enum MenuTickDraw {
  kTickDrawNothing,
  kTickDrawScreen,   // the whole screen again
  kTickPresentStar,  // just the star cell (the pointer is still)
};
MenuTickDraw MenuTick(int32_t x, int32_t y);

// The cursor over page 1 for a pointer at window (x, y): kCursorPassOn outside the
// client area (the system decides), the hand over the item bands, else the arrow.
enum MenuCursor { kCursorPassOn, kCursorHand, kCursorArrow };
MenuCursor MenuCursorAt(int32_t x, int32_t y);

// The pointer takes the highlight back from the keys once the last sample lies at
// row 176 or below; true when menuSelection was cleared (the screen must be drawn).
bool PointerTakesHighlight();

// The screen of the current page into a 608 x 384 buffer: the transparent index
// everywhere, and on page 1 the shadow, the menu picture to show and the star.
void ComposeScreen(uint8_t* buffer);

// ComposeScreen into screenBuffer, presented to the whole client area.
void DrawScreen();

// Presents the star's current 40 x 40 cell at window (118, 190).
void PresentStar();
