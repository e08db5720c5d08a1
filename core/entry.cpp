// Windows build only: the program's entry point.
#include "core/appstate.h"
#include "core/exit.h"
#include "core/memory.h"

extern "C" void RunGlobalConstructors();

extern "C" void WINAPI SetupEntry() {
  // Global handles start out referring to the shared empty blocks; their
  // constructors allocate nothing, so they may run before the memory manager.
  RunGlobalConstructors();
  if (!MemInit()) {
    MessageBoxA(nullptr, ChooseCString("Nedostatek paměti ke spuštění instalátoru.",
                                       "Insufficient memory to run installator."),
                ChooseCString("Chyba paměti", "Memory Error"), MB_ICONERROR);
    ExitProgram();
  }
  ConstructGlobalTexts();
  ExitProgram();
}
