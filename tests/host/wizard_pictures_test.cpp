// The wizard's pictures composed from the committed bitmaps, the menu page's
// screen for every menu state, and the menu's pointer rules: item under the
// pointer, shadow offsets, timer ticks, cursor.
//
// The expected pictures are built here from the placement tables of the menu and
// page pictures with a plain reference drawing, independently of the program's
// composition code.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/appstate.h"
#include "hostwin/host_control.h"
#include "tests/host/support/program_state.h"
#include "tools/wizardpics/artwork.h"
#include "wizard/menupage.h"
#include "wizard/wizardpictures.h"

namespace {

const uint8_t T = kTransparentIndex;

// A picture as plain bytes, bottom row first.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[y * width + x]; }
  bool operator==(const Image& o) const { return width == o.width && height == o.height && pixels == o.pixels; }
};

Image Of(const Picture& p) {
  return {p.Width(), p.Height(), std::vector<uint8_t>(p.Pixels(), p.Pixels() + p.Width() * p.Height())};
}

Image Blank(int width, int height) { return {width, height, std::vector<uint8_t>(width * height, T)}; }

Image Bitmap(int id) {
  Picture p;
  EXPECT_TRUE(LoadBitmapPicture(p, id)) << "bitmap " << id;
  return Of(p);
}

// Draws the w x h rectangle of from at (fx, fy) with its bottom-left pixel at
// (x, y), skipping 231; every placement lies inside the target.
void Stamp(Image& to, const Image& from, int x, int y, int fx = 0, int fy = 0, int w = -1, int h = -1) {
  if (w < 0) w = from.width;
  if (h < 0) h = from.height;
  ASSERT_TRUE(x >= 0 && y >= 0 && x + w <= to.width && y + h <= to.height) << x << "," << y;
  for (int r = 0; r < h; r++)
    for (int k = 0; k < w; k++) {
      uint8_t v = from.At(fx + k, fy + r);
      if (v != T) to.pixels[(y + r) * to.width + x + k] = v;
    }
}

// ---- what the menu and page pictures are made of (ids Czech / English)

struct Pair {
  int czech, english;
  int Id(bool inCzech) const { return inCzech ? czech : english; }
};
struct Placed {
  Pair id;
  int x, y;
};
const Placed kMenuBase[] = {
    {{599, 599}, 25, 237}, {{600, 648}, 170, 230}, {{601, 601}, 0, 213},
    {{602, 602}, 30, 160}, {{603, 637}, 0, 74},    {{605, 651}, 0, 0},
};
// Item k: caption (230, 172 - 50k), bullet (193, 169 - 50k), frame (173, 161 - 50k).
const Placed kNotes[4] = {{{632, 644}, 473, 157}, {{630, 645}, 473, 99}, {{631, 646}, 473, 58}, {{629, 647}, 473, 13}};
struct Captions {
  Pair normal[4], highlighted[4];
  bool enabled[4];
};
const Captions kFreshCaptions = {{{615, 640}, {611, 635}, {621, 652}, {613, 638}},
                                 {{616, 641}, {612, 636}, {619, 633}, {614, 639}},
                                 {true, false, false, true}};
const Captions kInstalledCaptions = {{{617, 642}, {618, 653}, {622, 649}, {613, 638}},
                                     {{609, 643}, {610, 634}, {620, 650}, {614, 639}},
                                     {false, true, true, true}};

struct ExpectedPictures {
  Image menu, shadow, highlight[4], installDone, uninstallDone, uninstallAsk;
};

ExpectedPictures Expected(bool inCzech, bool fresh) {
  const Captions& captions = fresh ? kFreshCaptions : kInstalledCaptions;
  ExpectedPictures e;
  e.menu = Blank(608, 384);
  for (const Placed& p : kMenuBase) Stamp(e.menu, Bitmap(p.id.Id(inCzech)), p.x, p.y);
  // "2.50" from the digit strip: 2, full stop, 5, 0.
  Image digits = Bitmap(597);
  const int cells[4] = {24, 120, 60, 0}, at[4] = {496, 508, 516, 528};
  for (int i = 0; i < 4; i++) Stamp(e.menu, digits, at[i], 325, cells[i], 0, 12, 16);
  for (int k = 0; k < 4; k++) Stamp(e.menu, Bitmap(captions.normal[k].Id(inCzech)), 230, 172 - 50 * k);

  // The silhouette of the menu so far (no bullets), 640 x 404.
  e.shadow = Blank(640, 404);
  for (int n = 0; n < 404; n++)
    for (int i = 0; i < 640; i++)
      e.shadow.pixels[n * 640 + i] = e.menu.At(i * 608 / 640, n * 384 / 404) == T ? T : 216;

  for (int k = 0; k < 4; k++) Stamp(e.menu, Bitmap(606), 193, 169 - 50 * k);
  for (int k = 0; k < 4; k++) {
    Image& h = e.highlight[k];
    h = e.menu;
    if (captions.enabled[k]) Stamp(h, Bitmap(607), 193, 169 - 50 * k);
    Stamp(h, Bitmap(captions.highlighted[k].Id(inCzech)), 230, 172 - 50 * k);
    Stamp(h, Bitmap(628), 173, 161 - 50 * k);
    Stamp(h, Bitmap(kNotes[k].id.Id(inCzech)), kNotes[k].x, kNotes[k].y);
  }
  auto page = [&](int background, Pair message) {
    Image p = Bitmap(background);
    Stamp(p, Bitmap(message.Id(inCzech)), 0, 0);
    return p;
  };
  e.installDone = page(574, {662, 658});
  e.uninstallDone = page(580, {663, 659});
  e.uninstallAsk = page(581, {660, 661});
  return e;
}

// ---- fixture: a fresh program with the committed bitmaps as its resources

void ForgetWizardState() {
  // The old blocks went with the previous test's heap: forget them unreleased.
  for (Picture* p : {&czechFlag, &englishFlag, &starStrip, &menuPicture, &shadowPicture, &installDonePicture,
                     &uninstallDonePicture, &uninstallAskPicture, &menuHighlight[0], &menuHighlight[1],
                     &menuHighlight[2], &menuHighlight[3]})
    new (p) Picture();
  menuSelection = -1;
  mouseX = mouseY = 0;
  shadowX = shadowY = kNoShadow;
  starFrame = 0;
}

class WizardPictureTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ForgetWizardState();
    ASSERT_GT(RegisterArtwork(SourceFolder(SETUP_SOURCE_DIR_DEFAULT)), 0);
  }
  // The pictures' blocks belong to this test's heap, which the next test (or the
  // end of the process) takes away: they are not released one by one.
  void TearDown() override { ForgetWizardState(); }
};

TEST_F(WizardPictureTest, EveryPictureIsComposedForEachLanguageAndInstalledState) {
  // Built one after the other, as language changes rebuild them: nothing of an
  // earlier build may remain in a later one.
  for (bool inCzech : {false, true})
    for (bool fresh : {true, false}) {
      SCOPED_TRACE(testing::Message() << (inCzech ? "Czech" : "English") << (fresh ? ", fresh" : ", installed"));
      czech = inCzech ? 1 : 0;
      freshInstall = fresh ? 1 : 0;
      BuildWizardPictures();
      ExpectedPictures e = Expected(inCzech, fresh);
      EXPECT_TRUE(Of(menuPicture) == e.menu);
      EXPECT_TRUE(Of(shadowPicture) == e.shadow);
      for (int k = 0; k < 4; k++) {
        EXPECT_TRUE(Of(menuHighlight[k]) == e.highlight[k]) << "highlight " << k;
      }
      EXPECT_TRUE(Of(installDonePicture) == e.installDone);
      EXPECT_TRUE(Of(uninstallDonePicture) == e.uninstallDone);
      EXPECT_TRUE(Of(uninstallAskPicture) == e.uninstallAsk);
    }
}

TEST_F(WizardPictureTest, TheBulletsCastNoShadow) {
  BuildWizardPictures();
  // The Quit bullet at (193, 19) to (220, 46) lies where nothing else is drawn:
  // the menu shows it, the shadow cells made from that square stay transparent.
  int bulletPixels = 0;
  for (int y = 19; y < 47; y++)
    for (int x = 193; x < 221; x++) bulletPixels += menuPicture.Pixel(x, y) != T;
  EXPECT_GT(bulletPixels, 300);
  for (int n = 0; n < 404; n++)
    for (int i = 0; i < 640; i++) {
      int c = i * 608 / 640, r = n * 384 / 404;
      if (c >= 193 && c <= 220 && r >= 19 && r <= 46) {
        ASSERT_EQ(shadowPicture.Pixel(i, n), T) << i << "," << n;
      }
    }
}

TEST_F(WizardPictureTest, StartUpLoadsTheFlagsAndTheNinetyStarFrames) {
  LoadStartupPictures();
  EXPECT_TRUE(Of(czechFlag) == Bitmap(587));
  EXPECT_TRUE(Of(englishFlag) == Bitmap(588));
  Image strip = Blank(3600, 40);
  const int order[5] = {627, 624, 625, 626, 623};
  for (int i = 0; i < 5; i++) Stamp(strip, Bitmap(order[i]), 720 * i, 0);
  EXPECT_TRUE(Of(starStrip) == strip);
}

// ---- the screen

struct ScreenCase {
  const char* name;
  int32_t page, shadowX, shadowY, selection, mouseX, mouseY, frame;
};

// The screen by its definition: buffer pixel (j, i) takes shadow pixel
// (j + shadowX, i + shadowY) wherever that exists; then the menu to show, then
// the star cell, both skipping 231.
Image ExpectedScreen(const ScreenCase& c) {
  Image screen = Blank(608, 384);
  if (c.page != 1) return screen;
  Image shadow = Of(shadowPicture);
  if (c.shadowX != kNoShadow && c.shadowY != kNoShadow)
    for (int i = 0; i < 384; i++)
      for (int j = 0; j < 608; j++) {
        int64_t sx = int64_t(j) + c.shadowX, sy = int64_t(i) + c.shadowY;
        if (sx >= 0 && sx < 640 && sy >= 0 && sy < 404) screen.pixels[i * 608 + j] = shadow.At(int(sx), int(sy));
      }
  int item = c.mouseX >= 0 && c.mouseX < 608 && c.mouseY >= 176 && c.mouseY < 376 ? (c.mouseY - 176) / 50 : -1;
  if (c.selection >= 0) item = c.selection;
  Stamp(screen, Of(item < 0 ? menuPicture : menuHighlight[item]), 0, 0);
  Stamp(screen, Of(starStrip), 118, 154, 40 * c.frame, 0, 40, 40);
  return screen;
}

TEST_F(WizardPictureTest, TheScreenForEachMenuState) {
  LoadStartupPictures();
  BuildWizardPictures();
  const ScreenCase cases[] = {
      {"no shadow before the pointer has moved", 1, kNoShadow, kNoShadow, -1, 0, 0, 0},
      {"only one offset set: still no shadow", 1, 16, kNoShadow, -1, 0, 0, 0},
      {"pointer at (304, 192): item 0 and its shadow", 1, 16, 10, -1, 304, 192, 5},
      {"pointer at (0, 0)", 1, 0, 20, -1, 0, 0, 89},
      {"negative offsets start the shadow inside the buffer", 1, -5, -7, -1, 600, 375, 1},
      {"offsets beyond the shadow leave it out", 1, 640, 0, -1, 10, 376, 2},
      {"offsets beyond the buffer leave it out", 1, -608, -384, -1, 10, 175, 3},
      {"the key choice wins over the pointer", 1, 3, 4, 2, 304, 192, 44},
      {"pointer left of the client area", 1, kNoShadow, kNoShadow, -1, -1, 300, 0},
      {"other pages are plain background", 2, 16, 10, 1, 304, 192, 7},
  };
  std::vector<uint8_t> buffer(608 * 384);
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    currentPage = c.page;
    shadowX = c.shadowX;
    shadowY = c.shadowY;
    menuSelection = c.selection;
    mouseX = c.mouseX;
    mouseY = c.mouseY;
    starFrame = c.frame;
    ComposeScreen(buffer.data());
    EXPECT_TRUE(buffer == ExpectedScreen(c).pixels);
  }
}

class PresentingTest : public WizardPictureTest {
 protected:
  void SetUp() override {
    WizardPictureTest::SetUp();
    mainWindow = HostCreateWindow("TovanSetupClass", "");
    info.assign(1064, 0);
    drawInfo = reinterpret_cast<BITMAPINFO*>(info.data());
    screen.assign(608 * 384, 0);
    screenBuffer = screen.data();
    LoadStartupPictures();
    BuildWizardPictures();
  }
  void TearDown() override {
    drawInfo = nullptr;
    screenBuffer = nullptr;
    WizardPictureTest::TearDown();
  }
  std::vector<uint8_t> info, screen;
};

TEST_F(PresentingTest, DrawScreenPresentsTheWholeBufferAndAStillPointerOnlyTheStarCell) {
  currentPage = 1;
  starFrame = 7;
  DrawScreen();
  PresentStar();
  const auto& calls = HostStretchDIBitsCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].bits, screenBuffer);
  EXPECT_EQ((std::vector<int>{calls[0].header.biWidth, calls[0].header.biHeight, calls[0].xDest, calls[0].yDest,
                              calls[0].srcWidth, calls[0].srcHeight, calls[0].xSrc}),
            (std::vector<int>{608, 384, 0, 0, 608, 384, 0}));
  // Frame 7 of the strip at window (118, 190): rows 190 to 229.
  EXPECT_EQ(calls[1].bits, starStrip.Pixels());
  EXPECT_EQ((std::vector<int>{calls[1].header.biWidth, calls[1].header.biHeight, calls[1].xDest, calls[1].yDest,
                              calls[1].srcWidth, calls[1].srcHeight, calls[1].xSrc}),
            (std::vector<int>{3600, 40, 118, 190, 40, 40, 280}));
}

// ---- the pointer rules

TEST(MenuPointerTest, TheItemUnderThePointer) {
  struct {
    int32_t x, y, item;
  } cases[] = {
      {304, 175, kNoItem}, {304, 176, 0}, {304, 225, 0}, {304, 226, 1}, {0, 276, 2},
      {607, 326, 3},       {304, 375, 3}, {304, 376, kNoItem},          {-1, 200, kNoItem},
      {608, 200, kNoItem}, {304, -200, kNoItem},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuItemAt(c.x, c.y), c.item) << c.x << "," << c.y;
}

TEST(MenuPointerTest, ShadowOffsets) {
  struct {
    int32_t x, y, shadowX, shadowY;
  } cases[] = {
      {304, 192, 16, 10}, {0, 0, 0, 20}, {607, 383, 31, 1}, {19, 0, 1, 20}, {-19, -19, -1, 20},
      {-20, -20, -1, 21}, {1000, -500, 52, 46},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShadowOffsetX(c.x), c.shadowX) << "x " << c.x;
    EXPECT_EQ(ShadowOffsetY(c.y), c.shadowY) << "y " << c.y;
  }
}

TEST(MenuPointerTest, TimerTicks) {
  struct Tick {
    int32_t page, x, y;
    MenuTickDraw draw;
    int32_t shadowX, shadowY, frame;
  };
  menuSelection = -1;
  mouseX = mouseY = 0;
  shadowX = shadowY = kNoShadow;
  starFrame = 87;
  const Tick ticks[] = {
      {1, 0, 0, kTickPresentStar, kNoShadow, kNoShadow, 88},  // the pointer has not moved: no shadow yet
      {1, 304, 192, kTickDrawScreen, 16, 10, 89},
      {1, 304, 192, kTickPresentStar, 16, 10, 0},  // the star wraps
      {2, 0, 0, kTickDrawNothing, 0, 20, 1},       // the shadow follows on every page
      {2, 0, 0, kTickDrawNothing, 0, 20, 2},
      {1, 0, -150, kTickDrawScreen, 0, 27, 3},
      {1, 0, -150, kTickPresentStar, 0, 27, 4},
      {1, 0, -151, kTickDrawScreen, 0, 27, 5},
      {1, 0, -151, kTickDrawScreen, 0, 27, 6},  // well above the window a still pointer redraws everything
  };
  for (const Tick& t : ticks) {
    SCOPED_TRACE(testing::Message() << "tick at " << t.x << "," << t.y << " on page " << t.page);
    currentPage = t.page;
    EXPECT_EQ(MenuTick(t.x, t.y), t.draw);
    EXPECT_EQ(mouseX, t.x);
    EXPECT_EQ(mouseY, t.y);
    EXPECT_EQ(shadowX, t.shadowX);
    EXPECT_EQ(shadowY, t.shadowY);
    EXPECT_EQ(starFrame, t.frame);
  }
}

// The pointer is sampled in client coordinates; where the system cannot tell
// where it is, the last sample stands.
TEST(MenuPointerTest, ThePointerSample) {
  HostResetUser();
  mainWindow = HostCreateWindow("TovanSetupClass", "");
  HostSetClientOrigin(mainWindow, 208, 167);
  mouseX = 5;
  mouseY = 6;
  struct {
    const char* what;
    int screenX, screenY;
    bool fails;
    int32_t x, y;
  } samples[] = {
      {"over the menu", 512, 367, false, 304, 200},
      {"GetCursorPos fails", 512, 367, true, 5, 6},
  };
  for (const auto& s : samples) {
    HostSetCursorPos(s.screenX, s.screenY, s.fails);
    int32_t x = 0, y = 0;
    SamplePointer(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(s.x, s.y)) << s.what;
  }
  HostResetUser();
  mainWindow = nullptr;
}

TEST(MenuPointerTest, CursorAndTheHighlightTakenBackFromTheKeys) {
  struct {
    int32_t x, y;
    MenuCursor cursor;
  } cursors[] = {
      {304, 175, kCursorArrow}, {304, 176, kCursorHand}, {304, 375, kCursorHand}, {304, 376, kCursorArrow},
      {0, 0, kCursorArrow},     {607, 383, kCursorArrow}, {-1, 200, kCursorPassOn}, {608, 200, kCursorPassOn},
      {304, 384, kCursorPassOn}, {304, -1, kCursorPassOn},
  };
  for (const auto& c : cursors) EXPECT_EQ(MenuCursorAt(c.x, c.y), c.cursor) << c.x << "," << c.y;

  struct {
    int32_t selection, mouseY;
    bool taken;
  } takes[] = {{2, 176, true}, {2, 175, false}, {0, 500, true}, {-1, 200, false}};
  for (const auto& t : takes) {
    menuSelection = t.selection;
    mouseY = t.mouseY;
    EXPECT_EQ(PointerTakesHighlight(), t.taken) << t.selection << " at " << t.mouseY;
    EXPECT_EQ(menuSelection, t.taken ? -1 : t.selection);
  }
}

TEST(MenuPointerTest, WhichItemsApply) {
  freshInstall = 1;
  EXPECT_EQ((std::vector<bool>{MenuItemEnabled(0), MenuItemEnabled(1), MenuItemEnabled(2), MenuItemEnabled(3)}),
            (std::vector<bool>{true, false, false, true}));
  freshInstall = 0;
  EXPECT_EQ((std::vector<bool>{MenuItemEnabled(0), MenuItemEnabled(1), MenuItemEnabled(2), MenuItemEnabled(3)}),
            (std::vector<bool>{false, true, true, true}));
  EXPECT_FALSE(MenuItemEnabled(-1));
  EXPECT_FALSE(MenuItemEnabled(4));
  freshInstall = 1;
}

}  // namespace
