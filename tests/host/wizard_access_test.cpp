// What a screen reader is told about the painted parts of the wizard: the menu
// items of page 1 by install state, language and who chose the highlight; the
// painted messages of pages 5, 6 and 7; the parts list's items; moves between
// children.
#include <gtest/gtest.h>

#include <string>

#include "core/appstate.h"
#include "package/package.h"
#include "tests/host/support/program_state.h"
#include "wizard/accessibility.h"
#include "wizard/menupage.h"

namespace {

const uint32_t F = kStateFocusable, U = kStateUnavailable, K = kStateFocused, H = kStateHotTracked;

class AccessTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    menuSelection = -1;
    mouseX = mouseY = 0;
    packageHeader = PackageHeader{};
  }

  void Language(bool inCzech) {
    czech = inCzech ? 1 : 0;
    currentGroups = inCzech ? czechGroups : englishGroups;
  }
};

TEST_F(AccessTest, MenuItemsByInstallStateLanguageAndChooser) {
  struct Case {
    bool fresh, inCzech, byKeys;
    uint32_t states[4];
    bool action[4];
  };
  const char* czechNames[4] = {"Instalovat", "Přidat/odebrat", "Odinstalovat", "Konec"};
  const char* englishNames[4] = {"Install", "Add/Remove", "Uninstall", "Quit"};
  const char* czechNotes[4] = {"Nainstaluje aplikaci Vimo", "Přidá nebo odebere nainstalované části",
                               "Odinstaluje aplikaci Vimo", "Ukončí instalátor"};
  const char* englishNotes[4] = {"Installs the Tovan application", "Adds or removes installed parts",
                                 "Uninstalls the Tovan application", "Quits the installator"};
  // The keys choose item 2; the pointer rests on item 1's row. Whoever chose
  // last decides the one highlight: focused for the keys, hot-tracked for the pointer.
  const Case cases[] = {
      {true, false, true, {F, F | U, F | U | K, F}, {true, false, false, true}},
      {true, false, false, {F, F | U | H, F | U, F}, {true, false, false, true}},
      {true, true, true, {F, F | U, F | U | K, F}, {true, false, false, true}},
      {true, true, false, {F, F | U | H, F | U, F}, {true, false, false, true}},
      {false, false, true, {F | U, F, F | K, F}, {false, true, true, true}},
      {false, false, false, {F | U, F | H, F, F}, {false, true, true, true}},
      {false, true, true, {F | U, F, F | K, F}, {false, true, true, true}},
      {false, true, false, {F | U, F | H, F, F}, {false, true, true, true}},
  };
  currentPage = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fresh ? "fresh" : "installed") + (c.inCzech ? ", Czech" : ", English") +
                 (c.byKeys ? ", keys" : ", pointer"));
    freshInstall = c.fresh ? 1 : 0;
    Language(c.inCzech);
    mouseX = 300;
    mouseY = 240;  // row of item 1
    menuSelection = c.byKeys ? 2 : -1;
    ASSERT_EQ(PageElementCount(), 4);
    for (int item = 0; item < 4; item++) {
      AccessElement e;
      ASSERT_TRUE(PageElement(item, &e));
      EXPECT_EQ(e.role, kRolePushButton);
      EXPECT_STREQ(e.name.Data(), (c.inCzech ? czechNames : englishNames)[item]);
      EXPECT_STREQ(e.description.Data(), (c.inCzech ? czechNotes : englishNotes)[item]);
      EXPECT_EQ(e.state, c.states[item]) << "item " << item;
      EXPECT_STREQ(e.action.Data(), !c.action[item] ? "" : c.inCzech ? "Stisknout" : "Press") << "item " << item;
      EXPECT_EQ(e.place.x, 0);
      EXPECT_EQ(e.place.y, 176 + 50 * item);
      EXPECT_EQ(e.place.width, 608);
      EXPECT_EQ(e.place.height, 50);
    }
  }
}

TEST_F(AccessTest, PointerOutsideTheRowsHotTracksNothing) {
  currentPage = 1;
  for (int32_t y : {175, 376}) {
    mouseX = 300;
    mouseY = y;
    for (int item = 0; item < 4; item++) EXPECT_EQ(MenuItemState(item) & H, 0u) << y << " " << item;
  }
}

TEST_F(AccessTest, PaintedMessagesOfTheFinishedAndQuestionPages) {
  struct Case {
    int32_t page;
    bool inCzech;
    const char* message;
    const char* note;
  } cases[] = {
      {5, false, "The installation was successfully completed.", "We wish you many pleasure moments spend with Tovan."},
      {5, true, "Instalace byla úspěšně dokončena.", "Přejeme mnoho hezkých chvil strávených s Vimo."},
      {6, false, "The uninstall was successfuly completed.",
       "We have pleasure of further cooperation at some time again."},
      {6, true, "Odinstalování bylo úspěšně dokončeno.", "Těšíme se zase někdy na další spolupráci."},
      {7, false, "Do you really want to uninstall the Tovan application?",
       "You will start uninstalling by pressing the 'Finish' button."},
      {7, true, "Opravdu chcete aplikaci Vimo odinstalovat?", "Stiskem tlačítka 'Dokončit' zahájíte odinstalování."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + (c.inCzech ? " Czech" : " English"));
    currentPage = c.page;
    Language(c.inCzech);
    ASSERT_EQ(PageElementCount(), 2);
    AccessElement message, note, none;
    ASSERT_TRUE(PageElement(0, &message));
    ASSERT_TRUE(PageElement(1, &note));
    EXPECT_FALSE(PageElement(2, &none));
    EXPECT_STREQ(message.name.Data(), c.message);
    EXPECT_STREQ(note.name.Data(), c.note);
    for (const AccessElement* e : {&message, &note}) {
      EXPECT_EQ(e->role, kRoleStaticText);
      EXPECT_EQ(e->state, kStateReadOnly);
      EXPECT_STREQ(e->action.Data(), "");
      // Inside the page picture (504 x 300 at client (52, 15)), found where it lies.
      EXPECT_GE(e->place.x, 52);
      EXPECT_LE(e->place.x + e->place.width, 556);
      EXPECT_GE(e->place.y, 15);
      EXPECT_LE(e->place.y + e->place.height, 315);
    }
    EXPECT_EQ(PageElementAt(message.place.x, message.place.y), 0);
    EXPECT_EQ(PageElementAt(note.place.x + note.place.width - 1, note.place.y + note.place.height - 1), 1);
    EXPECT_EQ(PageElementAt(10, 10), -1);
  }
}

TEST_F(AccessTest, OnlyTheMenuAndThePaintedPagesHaveElements) {
  const int32_t counts[8] = {0, 4, 0, 0, 0, 2, 2, 2};
  for (int32_t page = 0; page < 8; page++) {
    currentPage = page;
    EXPECT_EQ(PageElementCount(), counts[page]) << "page " << page;
    AccessElement e;
    EXPECT_EQ(PageElement(0, &e), counts[page] > 0) << "page " << page;
    EXPECT_FALSE(PageElement(-1, &e));
  }
}

TEST_F(AccessTest, MenuRowsUnderThePointForHitTests) {
  currentPage = 1;
  struct {
    int32_t x, y, element;
  } cases[] = {{300, 175, -1}, {300, 176, 0}, {0, 225, 0}, {607, 226, 1}, {300, 375, 3}, {300, 376, -1}, {608, 200, -1}};
  for (const auto& c : cases) EXPECT_EQ(PageElementAt(c.x, c.y), c.element) << c.x << "," << c.y;
}

TEST_F(AccessTest, PartsTellChosenAsCheckedAndInstalledInTheirDescription) {
  struct Case {
    bool inCzech, chosen, installed;
    const char* description;
  } cases[] = {
      {false, false, false, "2 MB"},
      {false, true, false, "2 MB"},
      {false, false, true, "2 MB, installed"},
      {false, true, true, "2 MB, installed"},
      {true, false, false, "2 MB"},
      {true, true, false, "2 MB"},
      {true, false, true, "2 MB, nainstalováno"},
      {true, true, true, "2 MB, nainstalováno"},
  };
  packageHeader.groups[4].sizeKB = 1025;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inCzech ? "Czech" : "English") + (c.chosen ? ", chosen" : "") +
                 (c.installed ? ", installed" : ""));
    Language(c.inCzech);
    currentGroups[4].selected = c.chosen ? 1 : 0;
    currentGroups[4].installed = c.installed ? 1 : 0;
    AccessElement e;
    PartElement(4, 0, &e);
    EXPECT_EQ(e.role, kRoleListItem);
    EXPECT_STREQ(e.name.Data(), c.inCzech ? "knihovna sprajtů" : "sprite library");
    EXPECT_EQ(e.state, kStateSelectable | kStateFocusable | (c.chosen ? kStateChecked : 0));
    EXPECT_STREQ(e.description.Data(), c.description);
  }
  // The list's own selection and focus come through, nothing else of what is passed.
  AccessElement e;
  currentGroups[4].selected = 0;
  PartElement(4, kStateSelected | kStateFocused | kStateChecked | kStateUnavailable, &e);
  EXPECT_EQ(e.state, kStateSelectable | kStateFocusable | kStateSelected | kStateFocused);
  EXPECT_STREQ(PartsListName(), "Části");
  Language(false);
  EXPECT_STREQ(PartsListName(), "Parts");
}

TEST(NavigateTest, MovesBetweenChildrenInAColumn) {
  struct {
    int32_t count, from, direction, to;
  } cases[] = {
      {4, 0, kNavigateFirstChild, 1}, {4, 0, kNavigateLastChild, 4},  {0, 0, kNavigateFirstChild, 0},
      {4, 0, kNavigateNext, -1},      {4, 0, kNavigateDown, -1},       {4, 1, kNavigateNext, 2},
      {4, 1, kNavigateDown, 2},       {4, 4, kNavigateNext, 0},        {4, 4, kNavigatePrevious, 3},
      {4, 2, kNavigateUp, 1},         {4, 1, kNavigatePrevious, 0},    {4, 2, kNavigateLeft, 0},
      {4, 2, kNavigateRight, 0},      {4, 2, kNavigateFirstChild, 0}, {4, 5, kNavigateNext, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NavigateChildren(c.count, c.from, c.direction), c.to) << c.count << " " << c.from << " " << c.direction;
}

}  // namespace
