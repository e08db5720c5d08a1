// The menu page and the wizard's composed pictures.
#pragma once

#include "wizard/picture.h"

// Filled at start-up from bitmaps: the two flags of the language page and the 90
// frames (40 x 40 each, side by side) of the star animation.
extern Picture czechFlag;    // bitmap 587, 64 x 43
extern Picture englishFlag;  // bitmap 588, 64 x 34
extern Picture starStrip;    // 3600 x 40: bitmaps 627, 624, 625, 626, 623

// Composed by BuildWizardPictures for the current language and installed state.
extern Picture menuPicture;
extern Picture menuHighlight[4];
extern Picture shadowPicture;
extern Picture installDonePicture;
extern Picture uninstallDonePicture;
extern Picture uninstallAskPicture;

// Loads the flags and assembles the star strip (start-up).
void LoadStartupPictures();

// Composes every language- and mode-dependent picture of the wizard; reads czech
// and freshInstall. Called when the language is applied.
void BuildWizardPictures();
