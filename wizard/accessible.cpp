#include "wizard/accessible.h"

#include <new>

#include "core/appstate.h"
#include "core/memory.h"
#include "wizard/accessapi.h"
#include "wizard/accessibility.h"
#include "wizard/controls.h"
#include "wizard/menuinput.h"
#include "wizard/menupage.h"

static_assert(kRoleListItem == ROLE_SYSTEM_LISTITEM && kRoleStaticText == ROLE_SYSTEM_STATICTEXT &&
                  kRolePushButton == ROLE_SYSTEM_PUSHBUTTON,
              "roles");
static_assert(kStateUnavailable == STATE_SYSTEM_UNAVAILABLE && kStateSelected == STATE_SYSTEM_SELECTED &&
                  kStateFocused == STATE_SYSTEM_FOCUSED && kStateChecked == STATE_SYSTEM_CHECKED &&
                  kStateReadOnly == STATE_SYSTEM_READONLY && kStateHotTracked == STATE_SYSTEM_HOTTRACKED &&
                  kStateFocusable == STATE_SYSTEM_FOCUSABLE && kStateSelectable == STATE_SYSTEM_SELECTABLE,
              "states");
static_assert(kNavigateUp == NAVDIR_UP && kNavigateDown == NAVDIR_DOWN && kNavigateLeft == NAVDIR_LEFT &&
                  kNavigateRight == NAVDIR_RIGHT && kNavigateNext == NAVDIR_NEXT &&
                  kNavigatePrevious == NAVDIR_PREVIOUS && kNavigateFirstChild == NAVDIR_FIRSTCHILD &&
                  kNavigateLastChild == NAVDIR_LASTCHILD,
              "directions");

namespace {

// The interface ids, defined here: the program links no id library for them.
const IID kUnknownId = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kDispatchId = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kAccessibleId = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// The window's own request, as against a native object model's or another API's.
// Compared as a DWORD, as the system documents the id.
bool ClientRequest(LPARAM lParam) { return static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT); }

HRESULT TextAnswer(const Text& text, BSTR* answer) {
  *answer = nullptr;
  if (text.Length() == 0) return S_FALSE;
  *answer = MakeBstr(LoadAccessApi(), text);
  return *answer ? S_OK : E_OUTOFMEMORY;
}

HRESULT NumberAnswer(LONG value, VARIANT* answer) {
  answer->vt = VT_I4;
  answer->lVal = value;
  return S_OK;
}

// The object of a window: the painted children of the main window's client area
// (then the page's controls), the parts list's items, or nothing but a name for
// the progress bar. Everything about the window itself, and whatever a child
// is not asked here, goes to the system's standard object of the window (for the
// parts list its items too, which the standard object knows by the same ids).
// Child ids: 1 to n for the elements, then the child windows.
class Accessible : public IAccessible {
 public:
  Accessible(HWND window, AccessibleKind kind, IAccessible* standard)
      : window(window), kind(kind), standard(standard), references(1) {}

  // The control is gone: every question fails from now on.
  void Disconnect() { window = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    if (id == kUnknownId || id == kDispatchId || id == kAccessibleId) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references;
    if (left == 0) {
      standard->Release();
      this->~Accessible();
      MemFree(this);
    }
    return left;
  }

  // IDispatch: clients of the accessibility interface call it directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!window) return RPC_E_DISCONNECTED;
    return standard->get_accParent(parent);
  }

  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!window) return RPC_E_DISCONNECTED;
    *count = ElementCount() + WindowCount();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    *object = nullptr;
    if (!window) return RPC_E_DISCONNECTED;
    LONG id;
    switch (Classify(child, &id)) {
      case kElementChild:
        return S_FALSE;  // a simple element: the parent answers for it
      case kWindowChild:
        return WindowObject(id, object);
      default:
        return E_INVALIDARG;
    }
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    *name = nullptr;
    return ElementProperty(
        child, [&](const AccessElement& element) { return TextAnswer(element.name, name); },
        [&]() {
          Text own;
          return OwnName(&own) ? TextAnswer(own, name) : standard->get_accName(child, name);
        });
  }

  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return Unanswered(child, value, [](IAccessible* s, VARIANT c, BSTR* v) { return s->get_accValue(c, v); });
  }

  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    *description = nullptr;
    return ElementProperty(
        child, [&](const AccessElement& element) { return TextAnswer(element.description, description); },
        [&]() { return standard->get_accDescription(child, description); });
  }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    role->vt = VT_EMPTY;
    return ElementProperty(
        child, [&](const AccessElement& element) { return NumberAnswer(element.role, role); },
        [&]() { return standard->get_accRole(child, role); });
  }

  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    state->vt = VT_EMPTY;
    return ElementProperty(
        child, [&](const AccessElement& element) { return NumberAnswer(static_cast<LONG>(element.state), state); },
        [&]() { return standard->get_accState(child, state); });
  }

  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return Unanswered(child, help, [](IAccessible* s, VARIANT c, BSTR* h) { return s->get_accHelp(c, h); });
  }

  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    *file = nullptr;
    if (!window) return RPC_E_DISCONNECTED;
    if (StandardAnswers(child)) return standard->get_accHelpTopic(file, child, topic);
    return DISP_E_MEMBERNOTFOUND;
  }

  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return Unanswered(child, shortcut,
                      [](IAccessible* s, VARIANT c, BSTR* k) { return s->get_accKeyboardShortcut(c, k); });
  }

  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    focus->vt = VT_EMPTY;
    if (!window) return RPC_E_DISCONNECTED;
    if (kind == kClientObject && currentPage == 1) {
      // The key choice is the focused item; without one the client area itself.
      if (menuSelection >= 0 && menuSelection < kMenuItemCount) return NumberAnswer(menuSelection + 1, focus);
      return GetFocus() == window ? NumberAnswer(CHILDID_SELF, focus) : S_FALSE;
    }
    if (kind == kPartsListObject) {
      if (GetFocus() != window) return S_FALSE;
      LRESULT item = ListItem(LVNI_FOCUSED);
      return NumberAnswer(item >= 0 ? static_cast<LONG>(item + 1) : CHILDID_SELF, focus);
    }
    return standard->get_accFocus(focus);
  }

  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    selection->vt = VT_EMPTY;
    if (!window) return RPC_E_DISCONNECTED;
    if (kind != kPartsListObject) return standard->get_accSelection(selection);
    LRESULT item = ListItem(LVNI_SELECTED);
    if (item < 0) return S_FALSE;
    return NumberAnswer(static_cast<LONG>(item + 1), selection);
  }

  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    *action = nullptr;
    if (!window) return RPC_E_DISCONNECTED;
    if (StandardAnswers(child)) return standard->get_accDefaultAction(child, action);
    AccessElement element;
    LONG id;
    if (Classify(child, &id) != kElementChild) return E_INVALIDARG;
    Element(id, &element);
    return TextAnswer(element.action, action);
  }

  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    if (!window) return RPC_E_DISCONNECTED;
    if (StandardAnswers(child)) return standard->accSelect(flags, child);
    LONG id;
    return Classify(child, &id) == kElementChild ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
  }

  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    return ElementProperty(
        child,
        [&](const AccessElement& element) {
          POINT corner = {element.place.x, element.place.y};
          ClientToScreen(window, &corner);
          *left = corner.x;
          *top = corner.y;
          *width = element.place.width;
          *height = element.place.height;
          return S_OK;
        },
        [&]() { return standard->accLocation(left, top, width, height, child); });
  }

  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    end->vt = VT_EMPTY;
    if (!window) return RPC_E_DISCONNECTED;
    LONG id;
    if (Classify(start, &id) == kInvalidChild) return E_INVALIDARG;
    int32_t target = NavigateChildren(ElementCount() + WindowCount(), id, direction);
    if (target < 0) return standard->accNavigate(direction, start, end);
    if (target == 0) return S_FALSE;
    return ChildAnswer(target, end);
  }

  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
    hit->vt = VT_EMPTY;
    if (!window) return RPC_E_DISCONNECTED;
    POINT point = {x, y};
    ScreenToClient(window, &point);
    int32_t index = -1;
    if (kind == kClientObject) {
      index = PageElementAt(point.x, point.y);
    } else if (kind == kPartsListObject) {
      LVHITTESTINFO test = {};
      test.pt = point;
      LRESULT item = SendMessageA(window, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&test));
      if (item >= 0 && item < ElementCount() && (test.flags & LVHT_ONITEM)) index = static_cast<int32_t>(item);
    }
    if (index < 0) return standard->accHitTest(x, y, hit);
    return NumberAnswer(index + 1, hit);
  }

  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (!window) return RPC_E_DISCONNECTED;
    if (StandardAnswers(child)) return standard->accDoDefaultAction(child);
    LONG id;
    if (Classify(child, &id) != kElementChild) return E_INVALIDARG;
    // Only the menu's items act, and only enabled ones.
    int32_t item = id - 1;
    if (currentPage != 1 || !MenuItemEnabled(item)) return DISP_E_MEMBERNOTFOUND;
    PostMessageA(window, kMenuChoiceMessage, static_cast<WPARAM>(item), 0);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  enum ChildKind { kInvalidChild, kSelf, kElementChild, kWindowChild };

  ChildKind Classify(const VARIANT& child, LONG* id) {
    *id = 0;
    if (child.vt != VT_I4) return kInvalidChild;
    *id = child.lVal;
    if (*id == CHILDID_SELF) return kSelf;
    if (*id < 0) return kInvalidChild;
    int32_t elements = ElementCount();
    if (*id <= elements) return kElementChild;
    return *id <= elements + WindowCount() ? kWindowChild : kInvalidChild;
  }

  // The object itself, and for the parts list also its items' properties that
  // are not ours, are the standard object's to answer.
  bool StandardAnswers(const VARIANT& child) {
    LONG id;
    ChildKind which = Classify(child, &id);
    return which == kSelf || (which == kElementChild && kind == kPartsListObject);
  }

  // A property that every element has: the element's own for an element, the
  // standard object's (or a name of our own) for the object itself.
  template <typename ForElement, typename ForSelf>
  HRESULT ElementProperty(VARIANT child, ForElement forElement, ForSelf forSelf) {
    if (!window) return RPC_E_DISCONNECTED;
    LONG id;
    switch (Classify(child, &id)) {
      case kSelf:
        return forSelf();
      case kElementChild: {
        AccessElement element;
        Element(id, &element);
        return forElement(element);
      }
      default:
        return E_INVALIDARG;
    }
  }

  // A property that no element of ours has.
  template <typename Ask>
  HRESULT Unanswered(VARIANT child, BSTR* answer, Ask ask) {
    *answer = nullptr;
    if (!window) return RPC_E_DISCONNECTED;
    if (StandardAnswers(child)) return ask(standard, child, answer);
    LONG id;
    return Classify(child, &id) == kElementChild ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
  }

  bool OwnName(Text* name) {
    if (kind == kPartsListObject) {
      *name = Text::FromCString(PartsListName());
      return true;
    }
    if (kind == kProgressObject && controls[kStatusSlot]) return name->ReadWindowText(controls[kStatusSlot]);
    return false;
  }

  int32_t ElementCount() {
    if (kind == kClientObject) return PageElementCount();
    if (kind != kPartsListObject) return 0;
    LRESULT count = SendMessageA(window, LVM_GETITEMCOUNT, 0, 0);
    return count < 0 ? 0 : count > kGroupCount ? kGroupCount : static_cast<int32_t>(count);
  }

  // Element id (from 1) of a valid id.
  void Element(LONG id, AccessElement* element) {
    if (kind == kClientObject) {
      PageElement(id - 1, element);
      return;
    }
    int item = static_cast<int>(id - 1);
    UINT shown = static_cast<UINT>(SendMessageA(window, LVM_GETITEMSTATE, item, LVIS_SELECTED | LVIS_FOCUSED));
    uint32_t listState = (shown & LVIS_SELECTED ? kStateSelected : 0) |
                         (shown & LVIS_FOCUSED && GetFocus() == window ? kStateFocused : 0);
    PartElement(item, listState, element);
    RECT bounds = {};
    bounds.left = LVIR_BOUNDS;
    if (SendMessageA(window, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&bounds)))
      element->place = {bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top};
  }

  // The page's controls follow the painted elements of the main window.
  int32_t WindowCount() {
    if (kind != kClientObject) return 0;
    int32_t count = 0;
    while (ChildWindow(count)) count++;
    return count;
  }

  // The visible child window at index (in z-order), or null.
  HWND ChildWindow(int32_t index) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (IsWindowVisible(child) && index-- == 0) return child;
    return nullptr;
  }

  LRESULT ListItem(UINT which) {
    LRESULT item = SendMessageA(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(which, 0));
    return item < ElementCount() ? item : -1;
  }

  // The system's object of the child window with child id id.
  HRESULT WindowObject(int32_t id, IDispatch** object) {
    return LoadAccessApi()->accessibleObjectFromWindow(ChildWindow(id - ElementCount() - 1), OBJID_WINDOW,
                                                        kDispatchId, reinterpret_cast<void**>(object));
  }

  // A child as an answer: an element by its id, a child window by its object.
  HRESULT ChildAnswer(int32_t id, VARIANT* answer) {
    if (id <= ElementCount()) return NumberAnswer(id, answer);
    IDispatch* object = nullptr;
    HRESULT result = WindowObject(id, &object);
    if (FAILED(result)) return result;
    answer->vt = VT_DISPATCH;
    answer->pdispVal = object;
    return S_OK;
  }

  HWND window;
  AccessibleKind kind;
  IAccessible* standard;
  ULONG references;
};

// A new object for the window with one reference, or null when the system's
// accessibility calls or its standard object are missing.
Accessible* MakeObject(HWND window, AccessibleKind kind) {
  const AccessApi* api = LoadAccessApi();
  if (!api) return nullptr;
  IAccessible* standard = nullptr;
  if (FAILED(api->createStdAccessibleObject(window, OBJID_CLIENT, kAccessibleId,
                                            reinterpret_cast<void**>(&standard))) ||
      !standard)
    return nullptr;
  void* memory = MemAlloc(sizeof(Accessible));
  if (!memory) {
    standard->Release();
    return nullptr;
  }
  return new (memory) Accessible(window, kind, standard);
}

LRESULT Answer(Accessible* object, WPARAM wParam) {
  return LoadAccessApi()->lresultFromObject(kAccessibleId, wParam, static_cast<IAccessible*>(object));
}

// The main window's client object lives as long as the window: made at the first request.
Accessible* clientObject;

// A control with an object of its own: its window procedure before ours, and
// the object once a client has asked for it.
struct ServedControl {
  HWND window;
  WNDPROC original;
  Accessible* object;
};
ServedControl served[kClientObject];  // by kind: the parts list, the progress bar

LRESULT CALLBACK ServedControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  int kind = 0;
  while (kind < kClientObject && served[kind].window != window) kind++;
  if (kind == kClientObject) return DefWindowProcA(window, message, wParam, lParam);
  ServedControl& entry = served[kind];
  WNDPROC original = entry.original;
  if (message == WM_GETOBJECT && ClientRequest(lParam)) {
    if (!entry.object) entry.object = MakeObject(window, static_cast<AccessibleKind>(kind));
    if (entry.object) return Answer(entry.object, wParam);
  } else if (message == WM_NCDESTROY) {
    // Clients may still hold the object: it answers that the control is gone.
    if (entry.object) {
      entry.object->Disconnect();
      entry.object->Release();
    }
    entry = ServedControl{};
  }
  return CallWindowProcA(original, window, message, wParam, lParam);
}

}  // namespace

bool AnswerWindowObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
  if (!ClientRequest(lParam) || PageElementCount() == 0) return false;
  if (!clientObject) clientObject = MakeObject(window, kClientObject);
  if (!clientObject) return false;
  *answer = Answer(clientObject, wParam);
  return true;
}

void RunPostedMenuChoice(WPARAM item) {
  // A message box of the menu's own choice (the package's read error) holds the
  // window disabled; Enter cannot reach the menu then either.
  if (currentPage == 1 && item < kMenuItemCount && IsWindowEnabled(mainWindow))
    ChooseMenuItem(static_cast<int32_t>(item));
}

void ServeAccessibleControl(HWND control, AccessibleKind kind) {
  if (!control || kind == kClientObject) return;
  ServedControl& entry = served[kind];
  entry.window = control;
  entry.object = nullptr;
  entry.original =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ServedControlProc)));
}

void AnnounceMenuFocus() {
  bool keyChoice = menuSelection >= 0 && menuSelection < kMenuItemCount;
  NotifyAccessEvent(EVENT_OBJECT_FOCUS, mainWindow, OBJID_CLIENT, keyChoice ? menuSelection + 1 : CHILDID_SELF);
}

void AnnouncePartToggled(HWND list, int item) {
  NotifyAccessEvent(EVENT_OBJECT_STATECHANGE, list, OBJID_CLIENT, item + 1);
}
