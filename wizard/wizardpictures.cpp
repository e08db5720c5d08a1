#include "wizard/wizardpictures.h"

#include "core/appstate.h"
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

namespace {

// Bitmap ids come in Czech / English pairs, chosen when composing.
struct BitmapPair {
  int czech, english;
  int Id() const { return ::czech == 1 ? czech : english; }
};

// Where an item's pieces go, in picture coordinates (y from the bottom).
struct MenuItemArt {
  int32_t captionX, captionY;
  int32_t bulletX, bulletY;
  int32_t frameX, frameY;
  BitmapPair note;
  int32_t noteX, noteY;
};
const MenuItemArt kItemArt[kMenuItemCount] = {
    {230, 172, 193, 169, 173, 161, {632, 644}, 473, 157},  // Install
    {230, 122, 193, 119, 173, 111, {630, 645}, 473, 99},   // Add/Remove
    {230, 72, 193, 69, 173, 61, {631, 646}, 473, 58},      // Uninstall
    {230, 22, 193, 19, 173, 11, {629, 647}, 473, 13},      // Quit
};

// Captions by installed state: [freshInstall][item] normal and highlighted. An
// item that does not apply has its grey look.
struct CaptionArt {
  BitmapPair normal, highlighted;
};
const CaptionArt kCaptions[2][kMenuItemCount] = {
    // product installed: Install grey, the others enabled
    {{{617, 642}, {609, 643}}, {{618, 653}, {610, 634}}, {{622, 649}, {620, 650}}, {{613, 638}, {614, 639}}},
    // fresh installation: Add/Remove and Uninstall grey
    {{{615, 640}, {616, 641}}, {{611, 635}, {612, 636}}, {{621, 652}, {619, 633}}, {{613, 638}, {614, 639}}},
};

enum {
  kMascot = 599,
  kDigitStrip = 597,
  kBar = 601,
  kMakersLogo = 602,
  kUnlitBullet = 606,
  kLitBullet = 607,
  kHighlightFrame = 628,
  kDigitWidth = 12,
  kDigitHeight = 16,
};
const BitmapPair kBanner = {600, 648};
const BitmapPair kMakersBlock = {603, 637};
const BitmapPair kBadge = {605, 651};

// The version number "2.50" from the digit strip: cells of 12 pixels, digit d at
// x = 12 d, the full stop at x = 120. The full stop's cell is narrower in use: the
// 5 follows it 8 pixels on.
void DrawVersion() {
  static const int32_t kCells[4] = {24, 120, 60, 0};
  static const int32_t kPositions[4] = {496, 508, 516, 528};
  Picture digits;
  if (!LoadBitmapPicture(digits, kDigitStrip)) return;
  for (int i = 0; i < 4; i++)
    DrawPictureRect(menuPicture, digits, kPositions[i], 325, kDigitWidth, kDigitHeight, kCells[i], 0);
}

// A silhouette of everything drawn into the menu so far, scaled up: the shadow
// pixel is 216 where the menu pixel it comes from is not transparent.
void BuildShadow() {
  if (!SetPictureSize(shadowPicture, kShadowWidth, kShadowHeight)) return;
  uint8_t* to = shadowPicture.WritablePixels();
  for (int32_t n = kShadowHeight - 1; n >= 0; n--) {
    int32_t r = n * menuPicture.Height() / kShadowHeight;
    for (int32_t i = kShadowWidth - 1; i >= 0; i--) {
      int32_t c = i * menuPicture.Width() / kShadowWidth;
      bool drawn = menuPicture.Pixel(c, r) != kTransparentIndex;
      to[n * kShadowWidth + i] = drawn ? uint8_t(kShadowIndex) : uint8_t(kTransparentIndex);
    }
  }
}

// A page picture: its background bitmap with the message of the language over it.
void BuildPagePicture(Picture& picture, int background, BitmapPair message) {
  LoadBitmapPicture(picture, background);
  DrawBitmapAt(picture, message.Id(), 0, 0);
}

}  // namespace

void LoadStartupPictures() {
  LoadBitmapPicture(czechFlag, 587);
  LoadBitmapPicture(englishFlag, 588);
  static const int kStarBitmaps[5] = {627, 624, 625, 626, 623};
  if (!ClearPicture(starStrip, kStarFrames * kStarSize, kStarSize)) return;
  for (int i = 0; i < 5; i++) DrawBitmapAt(starStrip, kStarBitmaps[i], 18 * kStarSize * i, 0);
}

void BuildWizardPictures() {
  const CaptionArt* captions = kCaptions[freshInstall ? 1 : 0];

  ClearPicture(menuPicture, kScreenWidth, kScreenHeight);
  DrawBitmapAt(menuPicture, kMascot, 25, 237);
  DrawBitmapAt(menuPicture, kBanner.Id(), 170, 230);
  DrawVersion();
  DrawBitmapAt(menuPicture, kBar, 0, 213);
  DrawBitmapAt(menuPicture, kMakersLogo, 30, 160);
  DrawBitmapAt(menuPicture, kMakersBlock.Id(), 0, 74);
  DrawBitmapAt(menuPicture, kBadge.Id(), 0, 0);
  for (int k = 0; k < kMenuItemCount; k++)
    DrawBitmapAt(menuPicture, captions[k].normal.Id(), kItemArt[k].captionX, kItemArt[k].captionY);

  // The shadow is taken before the bullets: they cast none.
  BuildShadow();
  for (int k = 0; k < kMenuItemCount; k++)
    DrawBitmapAt(menuPicture, kUnlitBullet, kItemArt[k].bulletX, kItemArt[k].bulletY);

  // The highlights share the menu's block until each is drawn on.
  for (int k = 0; k < kMenuItemCount; k++) {
    const MenuItemArt& art = kItemArt[k];
    Picture& highlight = menuHighlight[k];
    highlight = menuPicture;
    if (MenuItemEnabled(k)) DrawBitmapAt(highlight, kLitBullet, art.bulletX, art.bulletY);
    DrawBitmapAt(highlight, captions[k].highlighted.Id(), art.captionX, art.captionY);
    DrawBitmapAt(highlight, kHighlightFrame, art.frameX, art.frameY);
    DrawBitmapAt(highlight, art.note.Id(), art.noteX, art.noteY);
  }

  BuildPagePicture(installDonePicture, 574, {662, 658});
  BuildPagePicture(uninstallAskPicture, 581, {660, 661});
  BuildPagePicture(uninstallDonePicture, 580, {663, 659});
}
