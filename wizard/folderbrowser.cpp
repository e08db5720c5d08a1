#include "wizard/folderbrowser.h"

#include "core/appstate.h"
#include "core/memory.h"
#include "wizard/controls.h"
#include "wizard/folderpath.h"
#include "wizard/keyboard.h"
#include "wizard/partslist.h"

namespace {

enum {
  kStructSize = 76,  // OPENFILENAMEA without the fields later systems added
  kMinimumBuffer = 1024,
  kTypeLabel = 1089,    // stc2
  kNameLabel = 1090,    // stc3
  kFolderLabel = 1091,  // stc4
};

// The pattern " . " matches no file name, so the dialog lists folders only.
const char kCzechFilter[] = "Složky souborů\0 . \0";
const char kEnglishFilter[] = "File folders\0 . \0";

const DWORD kDialogFlags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_NOVALIDATE | OFN_SHAREAWARE |
                           OFN_NOTESTFILECREATE | OFN_EXPLORER | OFN_LONGNAMES | OFN_ENABLESIZING;
static_assert(kDialogFlags == 0x00A9412C, "dialog flags");

// Relabels the Explorer-style dialog for folders and centres it over the wizard.
UINT_PTR CALLBACK DialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == static_cast<UINT>(CDN_INITDONE)) {
    // The dialog arranges its controls, and changes its own height, only after
    // WM_INITDIALOG: centred there alone it ends up off centre.
    CentreWindow(GetParent(dialog), mainWindow);
  } else if (message == WM_INITDIALOG) {
    HWND frame = GetParent(dialog);
    struct Label {
      int id;
      const char* czechText;
      const char* englishText;
    };
    static const Label kLabels[3] = {
        {kTypeLabel, "&Zobrazit:", "&Display:"},
        {kNameLabel, "&Název složky:", "Folder &Name:"},
        {kFolderLabel, "&Cesta:", "&Path:"},
    };
    for (const Label& label : kLabels)
      if (GetDlgItem(frame, label.id)) SetDlgItemTextA(frame, label.id, ChooseCString(label.czechText, label.englishText));
    CentreWindow(frame, mainWindow);
  }
  return 0;
}

}  // namespace

void CentreWindow(HWND window, HWND reference) {
  RECT area;
  if (reference)
    GetWindowRect(reference, &area);
  else
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  RECT own;
  GetWindowRect(window, &own);
  POINT corner = CentredPosition(area, own);
  SetWindowPos(window, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
}

void BrowseFolder() {
  Text folder, name;
  SplitDestination(destFolder, &folder, &name);

  int32_t size = name.Length() + 1 < kMinimumBuffer ? kMinimumBuffer : name.Length() + 1;
  char* buffer = static_cast<char*>(MemAlloc(size));
  if (!buffer) return;
  for (int32_t i = 0; i < size; i++) buffer[i] = 0;
  name.CopyOut(buffer);

  OPENFILENAMEA dialog = {};
  dialog.lStructSize = kStructSize;
  dialog.hwndOwner = mainWindow;
  dialog.lpstrFilter = ChooseCString(kCzechFilter, kEnglishFilter);
  dialog.lpstrFile = buffer;
  dialog.nMaxFile = static_cast<DWORD>(size);
  dialog.lpstrInitialDir = folder.Data();
  dialog.lpstrTitle =
      ChooseCString("Cílová složka k instalaci aplikace Vimo", "Destination Folder to Install the Tovan Application");
  dialog.Flags = kDialogFlags;
  dialog.lpfnHook = DialogHook;

  if (GetSaveFileNameA(&dialog)) {
    int32_t length = 0;  // the dialog leaves a zero-terminated name; stay inside the buffer anyway
    while (length < size && buffer[length]) length++;
    Text chosen = Text::FromCStringN(buffer, length);
    MemFree(buffer);
    destFolder = RepairFolderPath(chosen);
    ShowControlText(kDestFieldSlot, destFolder);
    UpdateFreeSpace();
    InvalidateRect(mainWindow, nullptr, TRUE);
    UpdateWindow(mainWindow);
  } else {
    MemFree(buffer);
  }
  FocusControl(kBrowseId);
}
