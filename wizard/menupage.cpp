#include "wizard/menupage.h"

#include "core/appstate.h"
#include "wizard/wizardpictures.h"

int32_t menuSelection = -1;
int32_t mouseX = 0;
int32_t mouseY = 0;
int32_t shadowX = kNoShadow;
int32_t shadowY = kNoShadow;
int32_t starFrame = 0;

namespace {

enum {
  kStarX = 118,  // picture position of the star cell; window rows 190 to 229
  kStarY = 154,
  kStillRowLimit = -150,  // above this window row a still pointer redraws the whole screen
};

// The picture the menu shows: the key choice first, then the item under the pointer.
const Picture& MenuToShow() {
  if (menuSelection >= 0 && menuSelection < kMenuItemCount) return menuHighlight[menuSelection];
  int32_t item = MenuItemAt(mouseX, mouseY);
  return item == kNoItem ? menuPicture : menuHighlight[item];
}

// Buffer pixel (j, i) takes shadow pixel (j + shadowX, i + shadowY), 231 included,
// wherever that lies inside the shadow.
void CopyShadow(uint8_t* buffer) {
  const int64_t width = shadowPicture.Width(), height = shadowPicture.Height();
  const int64_t screenWidth = kScreenWidth, screenHeight = kScreenHeight;
  int64_t jFrom = shadowX < 0 ? -static_cast<int64_t>(shadowX) : 0;
  int64_t jTo = width - shadowX < screenWidth ? width - shadowX : screenWidth;
  int64_t iFrom = shadowY < 0 ? -static_cast<int64_t>(shadowY) : 0;
  int64_t iTo = height - shadowY < screenHeight ? height - shadowY : screenHeight;
  const uint8_t* shadow = shadowPicture.Pixels();
  for (int64_t i = iFrom; i < iTo; i++) {
    int64_t rowStart = (i + shadowY) * width + shadowX;
    uint8_t* to = buffer + i * kScreenWidth;
    for (int64_t j = jFrom; j < jTo; j++) to[j] = shadow[rowStart + j];
  }
}

}  // namespace

bool MenuItemEnabled(int32_t item) {
  if (item == kQuitItem) return true;
  if (item == 0) return freshInstall != 0;
  return (item == 1 || item == 2) && freshInstall == 0;
}

int32_t MenuItemAt(int32_t x, int32_t y) {
  if (x < 0 || x >= kScreenWidth || y < kMenuTop || y >= kMenuTop + kMenuItemCount * kMenuItemHeight) return kNoItem;
  return (y - kMenuTop) / kMenuItemHeight;
}

int32_t ShadowOffsetX(int32_t x) {
  return static_cast<int32_t>(static_cast<int64_t>(kShadowWidth) * x / kScreenWidth - x);
}

int32_t ShadowOffsetY(int32_t y) {
  return static_cast<int32_t>(kShadowHeight - static_cast<int64_t>(kShadowHeight) * y / kScreenHeight + y -
                              kScreenHeight);
}

void SamplePointer(int32_t* x, int32_t* y) {
  POINT pointer;
  if (!GetCursorPos(&pointer)) {
    *x = mouseX;
    *y = mouseY;
    return;
  }
  ScreenToClient(mainWindow, &pointer);
  *x = pointer.x;
  *y = pointer.y;
}

MenuTickDraw MenuTick(int32_t x, int32_t y) {
  bool moved = x != mouseX || y != mouseY;
  mouseX = x;
  mouseY = y;
  if (++starFrame >= kStarFrames) starFrame = 0;
  if (moved) {
    shadowX = ShadowOffsetX(x);
    shadowY = ShadowOffsetY(y);
    return currentPage == 1 ? kTickDrawScreen : kTickDrawNothing;
  }
  if (currentPage != 1) return kTickDrawNothing;
  return y >= kStillRowLimit ? kTickPresentStar : kTickDrawScreen;
}

MenuCursor MenuCursorAt(int32_t x, int32_t y) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return kCursorPassOn;
  return MenuItemAt(x, y) != kNoItem ? kCursorHand : kCursorArrow;
}

bool PointerTakesHighlight() {
  if (menuSelection == -1 || mouseY < kMenuTop) return false;
  menuSelection = -1;
  return true;
}

void ComposeScreen(uint8_t* buffer) {
  for (int32_t i = 0; i < kScreenWidth * kScreenHeight; i++) buffer[i] = kTransparentIndex;
  if (currentPage != 1) return;
  if (shadowX != kNoShadow && shadowY != kNoShadow) CopyShadow(buffer);
  DrawPictureRectOnto(buffer, kScreenWidth, kScreenHeight, MenuToShow(), 0, 0, kScreenWidth, kScreenHeight, 0, 0);
  DrawPictureRectOnto(buffer, kScreenWidth, kScreenHeight, starStrip, kStarX, kStarY, kStarSize, kStarSize,
                      kStarSize * starFrame, 0);
}

void DrawScreen() {
  if (!screenBuffer) return;
  ComposeScreen(screenBuffer);
  PresentPixels(screenBuffer, kScreenWidth, kScreenHeight, 0, 0, kScreenWidth, kScreenHeight, 0);
}

void PresentStar() {
  // Transparent pixels of the cell show as the background colour.
  if (starStrip.Width() != kStarFrames * kStarSize || starStrip.Height() != kStarSize) return;
  PresentPixels(starStrip.Pixels(), starStrip.Width(), kStarSize, kStarX, kScreenHeight - kStarY - kStarSize,
                kStarSize, kStarSize, kStarSize * starFrame);
}
