#include "wizard/partslist.h"

#include "core/appstate.h"
#include "package/package.h"
#include "wizard/accessible.h"
#include "wizard/controls.h"
#include "wizard/diskspace.h"

namespace {

enum { kNameColumnWidth = 208, kSizeColumnWidth = 64 };

void SetImage(HWND list, int item, int image) {
  LVITEMA entry = {};
  entry.mask = LVIF_IMAGE;
  entry.iItem = item;
  entry.iImage = image;
  SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&entry));
}

void InsertColumn(HWND list, int column, UINT mask, int format, int width) {
  LVCOLUMNA entry = {};
  entry.mask = mask;
  entry.fmt = format;
  entry.cx = width;
  entry.iSubItem = column;
  SendMessageA(list, LVM_INSERTCOLUMNA, column, reinterpret_cast<LPARAM>(&entry));
}

// Start is enabled exactly while the selection differs from what is installed.
void ApplyStartRule() {
  if (controls[kStartSlot]) EnableWindow(controls[kStartSlot], SelectionChanged() ? TRUE : FALSE);
}

}  // namespace

void FillPartsList() {
  if (controls[kPartsListSlot]) return;
  MakeControl(kPartsListSlot);
  HWND list = controls[kPartsListSlot];
  if (!list) return;
  ServeAccessibleControl(list, kPartsListObject);
  // The image list is shared: it outlives the list and serves its next visit.
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(partImages));
  SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), TRUE);
  InsertColumn(list, 0, LVCF_FMT | LVCF_WIDTH, LVCFMT_LEFT, kNameColumnWidth);
  InsertColumn(list, 1, LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM, LVCFMT_RIGHT, kSizeColumnWidth);
  for (int g = 0; g < kGroupCount; g++) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = g;
    item.pszText = const_cast<char*>(currentGroups[g].name);
    item.iImage = PartImage(currentGroups[g]);
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));

    Text size = MBText(GroupMB(packageHeader.groups[g].sizeKB));
    LVITEMA sizeItem = {};
    sizeItem.mask = LVIF_TEXT;
    sizeItem.iItem = g;
    sizeItem.iSubItem = 1;
    sizeItem.pszText = const_cast<char*>(size.Data());
    SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&sizeItem));
  }
  // Item 0 is selected, not focused.
  LVITEMA state = {};
  state.state = LVIS_SELECTED;
  state.stateMask = LVIS_SELECTED;
  SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
}

void CreateSpaceTexts() {
  MakeControl(kRequiredLabelSlot);
  Text required = RequiredSpaceText(ComputeRequiredMB());
  MakeControl(kRequiredValueSlot, -1, required.Data(), required.Data());
  MakeControl(kFreeLabelSlot);
  Text free = MBText(freeMB);
  MakeControl(kFreeValueSlot, -1, free.Data(), free.Data());
  ApplyStartRule();
}

void ToggleSelectedPart() {
  HWND list = controls[kPartsListSlot];
  if (!list) return;
  LRESULT item = SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0));
  if (item < 0 || item >= kGroupCount) return;
  GroupEntry& group = currentGroups[item];
  group.selected = group.selected ? 0 : 1;
  SetImage(list, static_cast<int>(item), PartImage(group));
  AnnouncePartToggled(list, static_cast<int>(item));
  UpdateRequiredSpace();
}

void UpdateRequiredSpace() {
  ShowControlText(kRequiredValueSlot, RequiredSpaceText(ComputeRequiredMB()));
  ApplyStartRule();
}

void UpdateFreeSpace() {
  if (ExpandDestination()) ShowControlText(kDestFieldSlot, destFolder);
  ShowControlText(kFreeValueSlot, MBText(ReadFreeMB()));
}
