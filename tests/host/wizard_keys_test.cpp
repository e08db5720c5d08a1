// The wizard's key and click rules: every page's keys, the focus cycles with
// controls that cannot take the focus passed over, Enter released as Space, and
// the click rule of the menu page.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "wizard/controls.h"
#include "wizard/keys.h"

namespace {

const int32_t Back = kBackId, Start = kStartId, Quit = kQuitId, List = kPartsListId, Field = kDestFieldId,
              Browse = kBrowseId, Cancel = kCancelId, Czech = kCzechButtonId, English = kEnglishButtonId;

uint64_t Focusable(std::initializer_list<int32_t> ids) {
  uint64_t bits = 0;
  for (int32_t id : ids) bits |= FocusBit(id);
  return bits;
}

// What each page offers to the focus in the usual case.
uint64_t PageControls(int32_t page) {
  switch (page) {
    case 0: return Focusable({Czech, English, Quit});
    case 2: return Focusable({Back, Start, Quit, Browse, List, Field});
    case 3: return Focusable({Cancel});
    case 5: case 6: return Focusable({Quit});
    case 7: return Focusable({Back, Start, Quit});
  }
  return 0;
}

KeyState State(int32_t page, int32_t focus, int32_t selection = -1, int32_t pointerItem = -1) {
  return {page, focus, PageControls(page), selection, pointerItem};
}

std::string Describe(const KeyAction& a) {
  std::string s;
  auto add = [&](const std::string& part) { s += (s.empty() ? "" : " ") + part; };
  if (a.togglePart) add("toggle");
  if (a.focus != kNoFocus) add("focus " + std::to_string(a.focus));
  if (a.toPartsList) add("to-list");
  if (a.enterAsSpace) add("space");
  if (a.setSelection) add("select " + std::to_string(a.selection));
  if (a.requestBreak) add("break");
  if (a.chooseItem >= 0) add("choose " + std::to_string(a.chooseItem));
  if (a.quit) add("quit");
  add(a.consumed ? "consumed" : "passed");
  return s;
}

struct KeyCase {
  const char* name;
  KeyState state;
  int32_t key;
  bool shift;
  const char* expected;
};

void CheckKeyDowns(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) EXPECT_EQ(Describe(DecideKeyDown(c.state, c.key, c.shift)), c.expected) << c.name;
}

// The controls the focus visits when key is pressed again and again from start.
std::vector<int32_t> Walk(KeyState state, int32_t key, bool shift, int steps) {
  std::vector<int32_t> visited;
  for (int i = 0; i < steps; i++) {
    KeyAction a = DecideKeyDown(state, key, shift);
    EXPECT_TRUE(a.consumed);
    visited.push_back(a.focus);
    state.focus = a.focus;
  }
  return visited;
}

using Ids = std::vector<int32_t>;

TEST(KeyCyclesTest, TabOrdersOfPages0And2And7) {
  EXPECT_EQ(Walk(State(0, Czech), kKeyTab, false, 3), (Ids{English, Quit, Czech}));
  EXPECT_EQ(Walk(State(0, Czech), kKeyTab, true, 3), (Ids{Quit, English, Czech}));
  EXPECT_EQ(Walk(State(2, List), kKeyTab, false, 6), (Ids{Field, Back, Start, Quit, Browse, List}));
  EXPECT_EQ(Walk(State(2, List), kKeyTab, true, 6), (Ids{Browse, Quit, Start, Back, Field, List}));
  EXPECT_EQ(Walk(State(7, Start), kKeyTab, false, 3), (Ids{Quit, Back, Start}));
  EXPECT_EQ(Walk(State(7, Start), kKeyTab, true, 3), (Ids{Back, Quit, Start}));
}

TEST(KeyCyclesTest, ArrowCycles) {
  for (int32_t key : {kKeyRight, kKeyDown}) {
    EXPECT_EQ(Walk(State(0, Czech), key, false, 3), (Ids{English, Quit, Czech}));
    EXPECT_EQ(Walk(State(7, Back), key, false, 3), (Ids{Start, Quit, Back}));
  }
  for (int32_t key : {kKeyLeft, kKeyUp}) {
    EXPECT_EQ(Walk(State(0, English), key, false, 3), (Ids{Czech, Quit, English}));
    EXPECT_EQ(Walk(State(7, Back), key, false, 3), (Ids{Quit, Start, Back}));
  }
  // On page 2 Up and Down go into the list; Left and Right alone run the cycle.
  EXPECT_EQ(Walk(State(2, Back), kKeyRight, false, 5), (Ids{Start, Quit, Browse, List, Back}));
  EXPECT_EQ(Walk(State(2, Back), kKeyLeft, false, 5), (Ids{List, Browse, Quit, Start, Back}));
}

TEST(KeyCyclesTest, ControlsThatCannotTakeTheFocusArePassedOver) {
  KeyState uninstaller = State(7, Start);
  uninstaller.focusable = Focusable({Start, Quit});  // no Back on the uninstaller's page 7
  EXPECT_EQ(Walk(uninstaller, kKeyTab, false, 2), (Ids{Quit, Start}));
  EXPECT_EQ(Walk(uninstaller, kKeyLeft, false, 2), (Ids{Quit, Start}));

  KeyState change = State(2, Quit);
  change.focusable &= ~FocusBit(Browse);  // Browse is disabled in change mode
  EXPECT_EQ(Walk(change, kKeyTab, false, 5), (Ids{List, Field, Back, Start, Quit}));
  change.focus = List;
  EXPECT_EQ(Walk(change, kKeyTab, true, 5), (Ids{Quit, Start, Back, Field, List}));
  EXPECT_EQ(Walk(change, kKeyLeft, false, 4), (Ids{Quit, Start, Back, List}));

  KeyState nothingChanged = State(2, Back);
  nothingChanged.focusable &= ~FocusBit(Start);  // Start is disabled until the selection changes
  EXPECT_EQ(Walk(nothingChanged, kKeyRight, false, 2), (Ids{Quit, Browse}));
  nothingChanged.focus = Start;  // a disabled control that still has the focus moves on
  EXPECT_EQ(Walk(nothingChanged, kKeyRight, false, 1), (Ids{Quit}));

  KeyState alone = State(5, Quit);
  EXPECT_EQ(Describe(DecideKeyDown(alone, kKeyRight, false)), "passed") << "page 5 has no cycle";
  KeyState lastOne = State(7, Start);
  lastOne.focusable = Focusable({Start});
  EXPECT_EQ(Describe(DecideKeyDown(lastOne, kKeyRight, false)), "consumed") << "nowhere to go: stays";
}

TEST(KeyPagesTest, LanguageAndFinalPages) {
  CheckKeyDowns({
      {"Enter presses the focused button", State(0, English), kKeyReturn, false, "space passed"},
      {"Escape quits", State(0, Czech), kKeyEscape, false, "quit consumed"},
      {"Space is the button's own", State(0, Czech), kKeySpace, false, "passed"},
      {"Home is not a page 0 key", State(0, Czech), kKeyHome, false, "passed"},
      {"no focus on the cycle", State(0, kNoFocus), kKeyRight, false, "passed"},
      {"Tab without focus", State(0, kNoFocus), kKeyTab, false, "passed"},
      {"page 5 Enter", State(5, Quit), kKeyReturn, false, "space passed"},
      {"page 5 Escape", State(5, Quit), kKeyEscape, false, "quit consumed"},
      {"page 6 Enter", State(6, Quit), kKeyReturn, false, "space passed"},
      {"page 6 Escape", State(6, Quit), kKeyEscape, false, "quit consumed"},
      {"page 6 Tab", State(6, Quit), kKeyTab, false, "passed"},
      {"page 7 Enter", State(7, Start), kKeyReturn, false, "space passed"},
      {"page 7 Escape", State(7, Start), kKeyEscape, false, "quit consumed"},
  });
}

TEST(KeyPagesTest, MenuPage) {
  CheckKeyDowns({
      {"first Down chooses Install", State(1, kNoFocus, -1), kKeyDown, false, "select 0 consumed"},
      {"first Right chooses Install", State(1, kNoFocus, -1), kKeyRight, false, "select 0 consumed"},
      {"first Up chooses Quit", State(1, kNoFocus, -1), kKeyUp, false, "select 3 consumed"},
      {"first Left chooses Quit", State(1, kNoFocus, -1), kKeyLeft, false, "select 3 consumed"},
      {"Down wraps", State(1, kNoFocus, 3), kKeyDown, false, "select 0 consumed"},
      {"Up wraps", State(1, kNoFocus, 0), kKeyUp, false, "select 3 consumed"},
      {"Up", State(1, kNoFocus, 2), kKeyUp, false, "select 1 consumed"},
      {"Home", State(1, kNoFocus, 2), kKeyHome, false, "select 0 consumed"},
      {"End", State(1, kNoFocus, -1), kKeyEnd, false, "select 3 consumed"},
      {"Tab acts as Right", State(1, kNoFocus, 1), kKeyTab, false, "select 2 consumed"},
      {"Shift+Tab acts as Left", State(1, kNoFocus, 1), kKeyTab, true, "select 0 consumed"},
      {"Enter carries out the key choice", State(1, kNoFocus, 2, 3), kKeyReturn, false, "choose 2 consumed"},
      {"Enter on a grey item still goes to it", State(1, kNoFocus, 1), kKeyReturn, false, "choose 1 consumed"},
      {"Enter with the pointer on Quit", State(1, kNoFocus, -1, 3), kKeyReturn, false, "choose 3 consumed"},
      {"Enter with the pointer on Install", State(1, kNoFocus, -1, 0), kKeyReturn, false, "choose 0 passed"},
      {"Enter with the pointer outside", State(1, kNoFocus, -1, -1), kKeyReturn, false, "passed"},
      {"Escape quits", State(1, kNoFocus, 2), kKeyEscape, false, "quit consumed"},
      {"Space is not a menu key", State(1, kNoFocus, 2), kKeySpace, false, "passed"},
      {"Page Down is not a menu key", State(1, kNoFocus, 2), kKeyPageDown, false, "passed"},
  });
}

TEST(KeyPagesTest, SelectionPage) {
  CheckKeyDowns({
      {"Space on the list toggles", State(2, List), kKeySpace, false, "toggle passed"},
      {"Enter on the list toggles, as Enter", State(2, List), kKeyReturn, false, "toggle passed"},
      {"Enter on Start presses it", State(2, Start), kKeyReturn, false, "space passed"},
      {"Enter in the field is not typed as a blank", State(2, Field), kKeyReturn, false, "passed"},
      {"Space in the field is typed", State(2, Field), kKeySpace, false, "passed"},
      {"Escape quits", State(2, Field), kKeyEscape, false, "quit consumed"},
      {"Up from Back into the list", State(2, Back), kKeyUp, false, "focus 13004 to-list passed"},
      {"Down", State(2, Quit), kKeyDown, false, "focus 13004 to-list passed"},
      {"Page Up", State(2, Field), kKeyPageUp, false, "focus 13004 to-list passed"},
      {"Page Down on the list", State(2, List), kKeyPageDown, false, "focus 13004 to-list passed"},
      {"Home in the field moves the caret", State(2, Field), kKeyHome, false, "passed"},
      {"End in the field moves the caret", State(2, Field), kKeyEnd, false, "passed"},
      {"Home elsewhere goes into the list", State(2, Start), kKeyHome, false, "focus 13004 to-list passed"},
      {"End elsewhere", State(2, kNoFocus), kKeyEnd, false, "focus 13004 to-list passed"},
      {"Left in the field moves the caret", State(2, Field), kKeyLeft, false, "passed"},
      {"Right in the field moves the caret", State(2, Field), kKeyRight, false, "passed"},
      {"Tab without focus", State(2, kNoFocus), kKeyTab, false, "passed"},
  });
}

KeyState Disabled(KeyState state, int32_t id) {
  state.focusable &= ~FocusBit(id);
  return state;
}

TEST(KeyPagesTest, ProgressPages) {
  CheckKeyDowns({
      {"Enter presses Cancel", State(3, Cancel), kKeyReturn, false, "space passed"},
      {"Escape asks for a break and goes on", State(3, Cancel), kKeyEscape, false, "break passed"},
      {"Tab", State(3, Cancel), kKeyTab, false, "passed"},
      {"Escape with Cancel disabled (an unattended run) does nothing", Disabled(State(3, Cancel), Cancel), kKeyEscape,
       false, "passed"},
      {"page 4 Enter does nothing", State(4, kNoFocus), kKeyReturn, false, "passed"},
      {"page 4 Escape does nothing", State(4, kNoFocus), kKeyEscape, false, "passed"},
      {"page 4 Tab", State(4, kNoFocus), kKeyTab, false, "passed"},
  });
}

TEST(KeyPagesTest, EnterIsReleasedAsSpaceWhereItIsPressedAsSpace) {
  struct {
    KeyState state;
    int32_t key;
    const char* expected;
  } cases[] = {
      {State(0, English), kKeyReturn, "space passed"}, {State(2, Start), kKeyReturn, "space passed"},
      {State(2, List), kKeyReturn, "passed"},          {State(3, Cancel), kKeyReturn, "space passed"},
      {State(5, Quit), kKeyReturn, "space passed"},    {State(6, Quit), kKeyReturn, "space passed"},
      {State(7, Start), kKeyReturn, "space passed"},   {State(1, kNoFocus, 2), kKeyReturn, "passed"},
      {State(4, kNoFocus), kKeyReturn, "passed"},      {State(0, English), kKeyEscape, "passed"},
      {State(7, Start), kKeySpace, "passed"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Describe(DecideKeyUp(c.state, c.key)), c.expected) << "page " << c.state.page << " key " << c.key;
}

TEST(KeyPagesTest, ClicksChooseTheMenuItemUnderTheLastPointerSample) {
  EXPECT_EQ(Describe(DecideClick(State(1, kNoFocus, -1, 3))), "choose 3 consumed");
  EXPECT_EQ(Describe(DecideClick(State(1, kNoFocus, -1, 0))), "choose 0 passed");
  EXPECT_EQ(Describe(DecideClick(State(1, kNoFocus, -1, 2))), "choose 2 passed");
  EXPECT_EQ(Describe(DecideClick(State(1, kNoFocus, 1, -1))), "passed") << "the key choice does not count";
  EXPECT_EQ(Describe(DecideClick(State(2, Start, -1, 3))), "passed") << "only on page 1";
}

}  // namespace
