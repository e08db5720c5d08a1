#include "core/exit.h"

#include "core/appstate.h"
#include "core/memory.h"
#include "core/setuplog.h"

namespace {
uint32_t exitCode = 0;
}

void SetExitCode(uint32_t code) { exitCode = code; }

uint32_t CurrentExitCode() { return exitCode; }

void StartProgram(const Text& commandLine, const Text& currentFolder) {
  Text line = commandLine;
  line.TrimLeft();
  if (line.Length() == 0) return;
  STARTUPINFOA startup;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&startup);
  for (unsigned i = 0; i < sizeof startup; i++) bytes[i] = 0;
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (CreateProcessA(nullptr, const_cast<char*>(line.Data()), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE,
                     nullptr, currentFolder.Length() != 0 ? currentFolder.Data() : nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

void ExitProgram() {
  if (pendingProgram.Length() != 0) StartProgram(pendingProgram, pendingFolder);
  // Held from the check of its bytes until it runs, so that nobody changed it.
  if (pendingImage) CloseHandle(pendingImage);
  if (LogOpen()) {
    char number[12];
    LogLine(ChooseCString("Návratový kód: ", "Exit code: "), NumberText(exitCode, number));
    CloseLog();
  }
  DeleteObject(palette);
  MemShutdown();
  ExitProcess(exitCode);
}
