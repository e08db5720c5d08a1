// Test-only console program for the Wine tests: reads another program's windows
// as a screen reader does, through Microsoft Active Accessibility
// (AccessibleObjectFromWindow, AccessibleChildren), and hears its events
// (SetWinEventHook, out of context). Commands come on standard input, one per
// line with tab-separated words; each answer is its lines and "end RC". Texts
// are printed in UTF-8, tabs and line ends escaped; a call that fails prints
// "!" and its HRESULT in hexadecimal in place of its value.
//
//   tree HWND [OBJID]       the object of the window (OBJID_CLIENT unless given):
//     self NAME ROLE STATE CHILDCOUNT DESCRIPTION
//     element ID NAME ROLE STATE LEFT TOP WIDTH HEIGHT DESCRIPTION ACTION
//                           for each child AccessibleChildren gives as an id;
//     object NAME ROLE      for each child it gives as an object of its own
//   focus HWND              focus VALUE: the object's get_accFocus (a child id,
//                           "object", or "none")
//   hit HWND X Y            hit VALUE: accHitTest at screen point (X, Y)
//   navigate HWND ID DIR    navigate VALUE: accNavigate from child ID
//   do HWND ID              done HRESULT: accDoDefaultAction of child ID
//   modules PID             module PATH: the DLLs the process has loaded
//   listen PID              hear focus and state-change events of the process
//   events                  the events heard since the last call, one line each:
//     event KIND HWND OBJID CHILD NAME STATE
//                           KIND focus or state; NAME and STATE read from the
//                           event's object when it came (AccessibleObjectFromEvent)
#include <windows.h>
#include <oleacc.h>
#include <tlhelp32.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
  if (!text) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
  return out;
}

std::string Field(const std::string& text) {
  std::string out = "\t";
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string Failure(HRESULT hr) {
  char text[16];
  snprintf(text, sizeof text, "!%08lx", static_cast<unsigned long>(hr));
  return text;
}

std::string Number(long value) { return std::to_string(value); }

VARIANT Child(long id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// A text property: its value, "" when the object has none (S_FALSE), or the failure.
template <typename Ask>
std::string TextOf(Ask ask) {
  BSTR text = nullptr;
  HRESULT hr = ask(&text);
  std::string out = FAILED(hr) ? Failure(hr) : Utf8(text);
  SysFreeString(text);
  return out;
}

template <typename Ask>
std::string NumberOf(Ask ask) {
  VARIANT v;
  VariantInit(&v);
  HRESULT hr = ask(&v);
  std::string out = FAILED(hr) ? Failure(hr) : v.vt == VT_I4 ? Number(v.lVal) : "vt" + Number(v.vt);
  VariantClear(&v);
  return out;
}

std::string Name(IAccessible* object, long id) {
  return TextOf([&](BSTR* t) { return object->get_accName(Child(id), t); });
}
std::string Role(IAccessible* object, long id) {
  return NumberOf([&](VARIANT* v) { return object->get_accRole(Child(id), v); });
}
std::string State(IAccessible* object, long id) {
  return NumberOf([&](VARIANT* v) { return object->get_accState(Child(id), v); });
}

// A child id, an object of its own, or nothing, as the answers give them.
std::string Which(HRESULT hr, VARIANT* v) {
  std::string out = FAILED(hr) ? Failure(hr) : v->vt == VT_I4 ? Number(v->lVal)
                                           : v->vt == VT_DISPATCH ? "object"
                                           : v->vt == VT_EMPTY ? "none"
                                                               : "vt" + Number(v->vt);
  VariantClear(v);
  return out;
}

HWND ParseWindow(const char* text) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(strtoul(text, nullptr, 10))); }

IAccessible* ObjectOf(HWND window, long objectId = OBJID_CLIENT) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(objectId), IID_IAccessible,
                                        reinterpret_cast<void**>(&object))))
    return nullptr;
  return object;
}

int Tree(HWND window, long objectId) {
  IAccessible* object = ObjectOf(window, objectId);
  if (!object) return 1;
  long count = 0;
  HRESULT hr = object->get_accChildCount(&count);
  printf("self%s%s%s%s%s\n", Field(Name(object, CHILDID_SELF)).c_str(), Field(Role(object, CHILDID_SELF)).c_str(),
         Field(State(object, CHILDID_SELF)).c_str(), Field(FAILED(hr) ? Failure(hr) : Number(count)).c_str(),
         Field(TextOf([&](BSTR* t) { return object->get_accDescription(Child(CHILDID_SELF), t); })).c_str());
  std::vector<VARIANT> children(count > 0 ? count : 0);
  LONG obtained = 0;
  if (count > 0) AccessibleChildren(object, 0, count, children.data(), &obtained);
  for (LONG i = 0; i < obtained; i++) {
    VARIANT& c = children[i];
    if (c.vt == VT_I4) {
      long id = c.lVal, left = 0, top = 0, width = 0, height = 0;
      HRESULT at = object->accLocation(&left, &top, &width, &height, Child(id));
      std::string place = FAILED(at) ? Field(Failure(at)) + "\t\t\t"
                                     : Field(Number(left)) + Field(Number(top)) + Field(Number(width)) +
                                           Field(Number(height));
      printf("element\t%ld%s%s%s%s%s%s\n", id, Field(Name(object, id)).c_str(), Field(Role(object, id)).c_str(),
             Field(State(object, id)).c_str(), place.c_str(),
             Field(TextOf([&](BSTR* t) { return object->get_accDescription(Child(id), t); })).c_str(),
             Field(TextOf([&](BSTR* t) { return object->get_accDefaultAction(Child(id), t); })).c_str());
    } else if (c.vt == VT_DISPATCH && c.pdispVal) {
      IAccessible* child = nullptr;
      c.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&child));
      printf("object%s%s\n", Field(child ? Name(child, CHILDID_SELF) : "?").c_str(),
             Field(child ? Role(child, CHILDID_SELF) : "?").c_str());
      if (child) child->Release();
    }
    VariantClear(&c);
  }
  object->Release();
  return 0;
}

// ---- events

DWORD listenedProcess;
std::vector<std::string> heard;

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG childId, DWORD, DWORD) {
  if (event != EVENT_OBJECT_FOCUS && event != EVENT_OBJECT_STATECHANGE) return;
  IAccessible* object = nullptr;
  VARIANT child;
  VariantInit(&child);
  std::string name = "?", state = "?";
  if (SUCCEEDED(AccessibleObjectFromEvent(window, objectId, childId, &object, &child)) && object) {
    name = Name(object, child.vt == VT_I4 ? child.lVal : CHILDID_SELF);
    state = State(object, child.vt == VT_I4 ? child.lVal : CHILDID_SELF);
    object->Release();
  }
  heard.push_back("event" + Field(event == EVENT_OBJECT_FOCUS ? "focus" : "state") +
                  Field(Number(static_cast<long>(reinterpret_cast<uintptr_t>(window)))) + Field(Number(objectId)) +
                  Field(Number(childId)) + Field(name) + Field(state));
}

int Modules(DWORD process) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  MODULEENTRY32W entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry))
    printf("module%s\n", Field(Utf8(entry.szExePath)).c_str());
  CloseHandle(snapshot);
  return 0;
}

int Run(std::vector<char*>& words) {
  const char* command = words[0];
  size_t n = words.size();
  if (!strcmp(command, "modules") && n == 2) return Modules(strtoul(words[1], nullptr, 10));
  if (!strcmp(command, "events")) {
    for (const std::string& line : heard) printf("%s\n", line.c_str());
    heard.clear();
    return 0;
  }
  if (!strcmp(command, "listen") && n == 2) {
    listenedProcess = strtoul(words[1], nullptr, 10);
    return SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_STATECHANGE, nullptr, Heard, listenedProcess, 0,
                           WINEVENT_OUTOFCONTEXT)
               ? 0
               : 1;
  }
  if (n < 2) return 2;
  HWND window = ParseWindow(words[1]);
  if (!strcmp(command, "tree")) return Tree(window, n > 2 ? strtol(words[2], nullptr, 10) : OBJID_CLIENT);
  IAccessible* object = ObjectOf(window);
  if (!object) return 1;
  VARIANT v;
  VariantInit(&v);
  int rc = 0;
  if (!strcmp(command, "focus")) {
    printf("focus\t%s\n", Which(object->get_accFocus(&v), &v).c_str());
  } else if (!strcmp(command, "hit") && n == 4) {
    printf("hit\t%s\n", Which(object->accHitTest(atol(words[2]), atol(words[3]), &v), &v).c_str());
  } else if (!strcmp(command, "navigate") && n == 4) {
    printf("navigate\t%s\n", Which(object->accNavigate(atol(words[3]), Child(atol(words[2])), &v), &v).c_str());
  } else if (!strcmp(command, "do") && n == 3) {
    HRESULT hr = object->accDoDefaultAction(Child(atol(words[2])));
    printf("done\t%s\n", FAILED(hr) ? Failure(hr).c_str() : "0");
  } else {
    rc = 2;
  }
  object->Release();
  return rc;
}

// ---- serving: a thread reads the lines, the main thread answers them between
// window messages (the events arrive as messages of this thread).

CRITICAL_SECTION queueLock;
std::vector<std::string> queue;
HANDLE lineReady;
bool inputEnded;

DWORD WINAPI ReadLines(void*) {
  char line[4096];
  while (fgets(line, sizeof line, stdin)) {
    EnterCriticalSection(&queueLock);
    queue.push_back(line);
    LeaveCriticalSection(&queueLock);
    SetEvent(lineReady);
  }
  EnterCriticalSection(&queueLock);
  inputEnded = true;
  LeaveCriticalSection(&queueLock);
  SetEvent(lineReady);
  return 0;
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  InitializeCriticalSection(&queueLock);
  lineReady = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  CreateThread(nullptr, 0, ReadLines, nullptr, 0, nullptr);
  for (;;) {
    MsgWaitForMultipleObjects(1, &lineReady, FALSE, INFINITE, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EnterCriticalSection(&queueLock);
    std::vector<std::string> lines;
    lines.swap(queue);
    bool ended = inputEnded;
    LeaveCriticalSection(&queueLock);
    for (std::string& line : lines) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      std::vector<char*> words;
      for (char* word = strtok(&line[0], "\t"); word; word = strtok(nullptr, "\t")) words.push_back(word);
      int rc = words.empty() ? 2 : Run(words);
      printf("end\t%d\n", rc);
      fflush(stdout);
    }
    if (ended) break;  // every line read before the end was in this batch
  }
  return 0;
}
