// The wizard's pictures: the flags and the star strip loaded at start-up, and the
// menu, its highlights, its shadow and the three page pictures composed for the
// current language and installed state.
#pragma once

#include "wizard/picture.h"

enum {
  kScreenWidth = 608,  // the client area, and every full-screen picture
  kScreenHeight = 384,
  // The shadow is the menu 5.2 % larger: 608 x 1.052 + 0.5 and 384 x 1.052 + 0.5, truncated.
  kShadowWidth = static_cast<int>(kScreenWidth * 1.052 + 0.5),
  kShadowHeight = static_cast<int>(kScreenHeight * 1.052 + 0.5),
  kShadowIndex = 216,  // the grey of the shadow in the setup palette
  kStarSize = 40,      // one frame of the star strip
};
static_assert(kShadowWidth == 640 && kShadowHeight == 404, "shadow size");

// Filled at start-up from bitmaps.
extern Picture czechFlag;    // bitmap 587, 64 x 43
extern Picture englishFlag;  // bitmap 588, 64 x 34
extern Picture starStrip;    // 3600 x 40: 90 frames side by side, bitmaps 627, 624, 625, 626, 623

// Composed by BuildWizardPictures.
extern Picture menuPicture;       // 608 x 384: the menu without highlight
extern Picture menuHighlight[4];  // the menu with item 0 to 3 highlighted
extern Picture shadowPicture;     // 640 x 404: 216 where the menu (without bullets) has a pixel, else 231
extern Picture installDonePicture;    // 504 x 300, page 5
extern Picture uninstallDonePicture;  // 504 x 300, page 6
extern Picture uninstallAskPicture;   // 504 x 300, page 7

// Loads the flags and assembles the star strip (start-up).
void LoadStartupPictures();

// Composes every language- and mode-dependent picture; reads czech and
// freshInstall. Called whenever the language is applied.
void BuildWizardPictures();
