#include "wizard/menupage.h"

Picture czechFlag;
Picture englishFlag;
Picture starStrip;
Picture menuPicture;
Picture menuHighlight[4];
Picture shadowPicture;
Picture installDonePicture;
Picture uninstallDonePicture;
Picture uninstallAskPicture;

void LoadStartupPictures() {
  LoadBitmapPicture(czechFlag, 587);
  LoadBitmapPicture(englishFlag, 588);
  // The strip of 90 frames: five bitmaps of 18 frames each, in this order.
  static const int kStarBitmaps[5] = {627, 624, 625, 626, 623};
  if (!ClearPicture(starStrip, 3600, 40)) return;
  for (int i = 0; i < 5; i++) DrawBitmapAt(starStrip, kStarBitmaps[i], 720 * i, 0);
}

void BuildWizardPictures() {
  // The menu and the page pictures are composed here once the menu page is in;
  // until then the pictures stay empty and the pages show no picture.
}
