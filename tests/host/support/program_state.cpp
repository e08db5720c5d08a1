#include "tests/host/support/program_state.h"

#include <new>

#include "core/appstate.h"
#include "core/exit.h"
#include "core/memory.h"
#include "core/optional.h"
#include "core/memory_internal.h"
#include "core/setuplog.h"
#include "core/switches.h"
#include "hostwin/host_control.h"
#include "wizard/picture.h"

namespace {

void ForgetText(Text& text) { new (&text) Text(); }

void ResetGroups(GroupEntry* groups) {
  for (int g = 0; g < kGroupCount; g++) {
    groups[g].defaultSelected = 1;
    groups[g].selected = 1;
    groups[g].installed = 0;
    groups[g].fileList.Clear();
  }
}

}  // namespace

void ResetProgramState() {
  for (Text* t : {&ownPath, &destFolder, &pendingProgram, &pendingFolder, &emptyText, &setupClassName, &mainFrameClassName,
                  &productKey, &versionKey, &uninstallListKey, &uninstallEntryKey})
    ForgetText(*t);
  czech = 0;
  uninstallMode = 0;
  freshInstall = 1;
  ResetGroups(czechGroups);
  ResetGroups(englishGroups);
  currentGroups = englishGroups;
  breakRequested = 0;
  allUsers = 0;
  pendingImage = nullptr;
  mainWindow = nullptr;
  palette = nullptr;
  currentPage = 0;
  busyCount = 0;
  ParseCommandLine(nullptr, &switches);  // no switch: the program as a person runs it
  SetExitCode(0);
  CloseLog();

  HostResetAll();
  LoadOptionalCalls();  // as start-up does
  MemResetForTests();
  ASSERT_NE(MemInit(), 0);
  ASSERT_TRUE(InitEmptyPicture());  // the old pixel area went with the heap
  ConstructGlobalTexts();
}
