#include "wizard/accessibility.h"

#include "core/appstate.h"
#include "package/package.h"
#include "wizard/diskspace.h"
#include "wizard/menupage.h"
#include "wizard/wizardpictures.h"

namespace {

// The menu items as their captions and notes are painted (Czech, English).
struct MenuTexts {
  const char* czechName;
  const char* englishName;
  const char* czechNote;
  const char* englishNote;
};
const MenuTexts kMenuTexts[kMenuItemCount] = {
    {"Instalovat", "Install", "Nainstaluje aplikaci Vimo", "Installs the Tovan application"},
    {"Přidat/odebrat", "Add/Remove", "Přidá nebo odebere nainstalované části", "Adds or removes installed parts"},
    {"Odinstalovat", "Uninstall", "Odinstaluje aplikaci Vimo", "Uninstalls the Tovan application"},
    {"Konec", "Quit", "Ukončí instalátor", "Quits the installator"},
};

// The two lines painted into the pictures of pages 5, 6 and 7, and where they
// lie in the 504 x 300 picture (top left corner at client (52, 15)).
struct PageLine {
  const char* czechText;
  const char* englishText;
  AccessRect inPicture;
};
const PageLine kPageLines[3][2] = {
    {{"Instalace byla úspěšně dokončena.", "The installation was successfully completed.", {12, 204, 480, 44}},
     {"Přejeme mnoho hezkých chvil strávených s Vimo.", "We wish you many pleasure moments spend with Tovan.",
      {12, 248, 480, 42}}},
    {{"Odinstalování bylo úspěšně dokončeno.", "The uninstall was successfuly completed.", {12, 204, 480, 44}},
     {"Těšíme se zase někdy na další spolupráci.", "We have pleasure of further cooperation at some time again.",
      {12, 248, 480, 42}}},
    {{"Opravdu chcete aplikaci Vimo odinstalovat?", "Do you really want to uninstall the Tovan application?",
      {196, 76, 300, 124}},
     {"Stiskem tlačítka 'Dokončit' zahájíte odinstalování.",
      "You will start uninstalling by pressing the 'Finish' button.", {12, 236, 480, 54}}},
};
enum { kPagePictureWidth = 504, kPagePictureTop = 15, kPageLineCount = 2 };

bool PaintedMessagePage() { return currentPage >= 5 && currentPage <= 7; }

void MenuElement(int32_t item, AccessElement* element) {
  const MenuTexts& texts = kMenuTexts[item];
  element->role = kRolePushButton;
  element->state = MenuItemState(item);
  element->name = Text::FromCString(ChooseCString(texts.czechName, texts.englishName));
  element->description = Text::FromCString(ChooseCString(texts.czechNote, texts.englishNote));
  // A grey item does nothing, so it offers nothing to do.
  element->action = MenuItemEnabled(item) ? Text::FromCString(ChooseCString("Stisknout", "Press")) : Text();
  element->place = {0, kMenuTop + item * kMenuItemHeight, kScreenWidth, kMenuItemHeight};
}

void LineElement(int32_t line, AccessElement* element) {
  const PageLine& texts = kPageLines[currentPage - 5][line];
  element->role = kRoleStaticText;
  element->state = kStateReadOnly;
  element->name = Text::FromCString(ChooseCString(texts.czechText, texts.englishText));
  element->description = Text();
  element->action = Text();
  element->place = {(kScreenWidth - kPagePictureWidth) / 2 + texts.inPicture.x, kPagePictureTop + texts.inPicture.y,
                    texts.inPicture.width, texts.inPicture.height};
}

}  // namespace

int32_t PageElementCount() {
  if (currentPage == 1) return kMenuItemCount;
  return PaintedMessagePage() ? kPageLineCount : 0;
}

bool PageElement(int32_t index, AccessElement* element) {
  if (index < 0 || index >= PageElementCount()) return false;
  if (currentPage == 1)
    MenuElement(index, element);
  else
    LineElement(index, element);
  return true;
}

int32_t PageElementAt(int32_t x, int32_t y) {
  AccessElement element;
  for (int32_t i = 0; PageElement(i, &element); i++) {
    const AccessRect& r = element.place;
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return i;
  }
  return -1;
}

uint32_t MenuItemState(int32_t item) {
  uint32_t state = kStateFocusable;
  if (!MenuItemEnabled(item)) state |= kStateUnavailable;
  bool keyChoice = menuSelection >= 0 && menuSelection < kMenuItemCount;
  if (keyChoice && menuSelection == item) state |= kStateFocused;
  if (!keyChoice && MenuItemAt(mouseX, mouseY) == item) state |= kStateHotTracked;
  return state;
}

const char* PartsListName() { return ChooseCString("Části", "Parts"); }

void PartElement(int32_t group, uint32_t listState, AccessElement* element) {
  const GroupEntry& entry = currentGroups[group];
  element->role = kRoleListItem;
  element->state = kStateSelectable | kStateFocusable | (listState & (kStateSelected | kStateFocused)) |
                   (entry.selected ? kStateChecked : 0);
  element->name = Text::FromCString(entry.name);
  element->description = MBText(GroupMB(packageHeader.groups[group].sizeKB));
  if (entry.installed) element->description += ChooseCString(", nainstalováno", ", installed");
  element->action = Text();
}

int32_t NavigateChildren(int32_t count, int32_t from, int32_t direction) {
  if (from == 0) {
    if (direction == kNavigateFirstChild) return count > 0 ? 1 : 0;
    if (direction == kNavigateLastChild) return count > 0 ? count : 0;
    return -1;
  }
  if (from < 0 || from > count) return 0;
  switch (direction) {
    case kNavigateNext:
    case kNavigateDown:
      return from < count ? from + 1 : 0;
    case kNavigatePrevious:
    case kNavigateUp:
      return from > 1 ? from - 1 : 0;
  }
  return 0;  // left and right lead nowhere in a column; an element has no children
}
