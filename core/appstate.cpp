#include "core/appstate.h"

int32_t czech = 0;
int32_t uninstallMode = 0;
int32_t freshInstall = 1;
Text ownPath;
Text destFolder;
Text pendingProgram;
Text pendingFolder;
HANDLE pendingImage = nullptr;

GroupEntry czechGroups[kGroupCount] = {
    {"hlavní program aplikace Vimo", 1, 1, 0, {}},
    {"příklady vytvořených programů", 1, 1, 0, {}},
    {"knihovna předmětů (ikon)", 1, 1, 0, {}},
    {"knihovna obrázků", 1, 1, 0, {}},
    {"knihovna sprajtů", 1, 1, 0, {}},
    {"knihovna zvuků", 1, 1, 0, {}},
    {"knihovna hudeb", 1, 1, 0, {}},
    {"ostatní knihovny", 1, 1, 0, {}},
    {"zdroje pro generování sprajtů", 1, 1, 0, {}},
};

GroupEntry englishGroups[kGroupCount] = {
    {"main program of the Tovan application", 1, 1, 0, {}},
    {"examples of created programs", 1, 1, 0, {}},
    {"item library (icons)", 1, 1, 0, {}},
    {"picture library", 1, 1, 0, {}},
    {"sprite library", 1, 1, 0, {}},
    {"sound library", 1, 1, 0, {}},
    {"music library", 1, 1, 0, {}},
    {"other libraries", 1, 1, 0, {}},
    {"sources to generate sprites", 1, 1, 0, {}},
};

GroupEntry* currentGroups = englishGroups;
int32_t breakRequested = 0;
int32_t allUsers = 0;

HINSTANCE instance = nullptr;
HWND mainWindow = nullptr;
int fullScreenWidth = 0;
int fullScreenHeight = 0;
BITMAPINFO* drawInfo = nullptr;
COLORREF backColor = 0;
HBRUSH backBrush = nullptr;
HPALETTE palette = nullptr;
uint8_t* screenBuffer = nullptr;
HCURSOR handCursor = nullptr;
HCURSOR arrowCursor = nullptr;
HCURSOR waitCursor = nullptr;
HIMAGELIST partImages = nullptr;
UINT_PTR timerId = 0;
int32_t currentPage = 0;
int32_t busyCount = 0;

Text emptyText;
Text setupClassName;
Text mainFrameClassName;
Text productKey;
Text versionKey;
Text uninstallListKey;
Text uninstallEntryKey;

void ConstructGlobalTexts() {
  setupClassName.SetCString("TovanSetupClass");
  mainFrameClassName.SetCString("TovanMainFrameClass");
  productKey.SetCString("Software\\Halvick Software\\Tovan");
  versionKey.SetCString("Software\\Halvick Software\\Tovan\\2.50");
  uninstallListKey.SetCString("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
  uninstallEntryKey.SetCString("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tovan2.50");
}

const char* ChooseCString(const char* czechText, const char* englishText) {
  return czech == 1 ? czechText : englishText;
}
