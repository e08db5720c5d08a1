#include "core/boxes.h"

#include "core/appstate.h"
#include "core/exit.h"
#include "core/setuplog.h"
#include "core/switches.h"

namespace {

enum { kReadRetries = 3, kRetryPauseMs = 1000 };

int lastReadAnswer = IDCANCEL;

bool Unattended() { return switches.mode != kAttended; }

const char* AnswerWord(int answer) {
  switch (answer) {
    case IDRETRY:
      return ChooseCString("Opakovat", "Retry");
    case IDCANCEL:
      return ChooseCString("Storno", "Cancel");
    case IDYES:
      return ChooseCString("Ano", "Yes");
    case IDNO:
      return ChooseCString("Ne", "No");
  }
  return "OK";
}

// "Message CAPTION: TEXT | file F, system error N | answer: A"
void LogBox(const char* caption, const char* text, const char* file, DWORD systemError, int answer) {
  char number[12];
  const char* fileLabel = file ? ChooseCString("\nsoubor ", "\nfile ") : nullptr;
  const char* errorLabel = file ? ChooseCString(", systémová chyba ", ", system error ") : nullptr;
  LogLine(ChooseCString("Hlášení ", "Message "), caption, ": ", text, fileLabel, file, errorLabel,
          file ? NumberText(systemError, number) : nullptr, ChooseCString("\nodpověď: ", "\nanswer: "),
          AnswerWord(answer));
}

int ShowBox(HWND owner, const char* text, const char* caption, UINT type, const char* file, DWORD systemError) {
  int answer = MessageBoxA(owner, text, caption, type);
  LogBox(caption, text, file, systemError, answer);
  return answer;
}

}  // namespace

void ShowFatalError(HWND owner, const char* text, const char* caption) {
  if (!Unattended()) {
    ShowBox(owner, text, caption, MB_ICONERROR, nullptr, 0);
    return;
  }
  LogBox(caption, text, nullptr, 0, IDOK);
  SetExitCode(kExitFatal);
}

void ShowRunError(const char* text, const char* caption, const char* file, DWORD systemError) {
  if (!Unattended()) {
    ShowBox(mainWindow, text, caption, MB_ICONERROR | MB_OK, file, systemError);
    return;
  }
  LogBox(caption, text, file, systemError, IDOK);
  bool full = systemError == ERROR_DISK_FULL || systemError == ERROR_HANDLE_DISK_FULL;
  SetExitCode(full ? kExitDiskFull : kExitFatal);
}

bool AskRetryRead(const char* text, const char* caption, const char* file, DWORD systemError, int32_t failedReads) {
  int answer;
  if (!Unattended()) {
    answer = ShowBox(mainWindow, text, caption, MB_ICONERROR | MB_RETRYCANCEL, file, systemError);
  } else {
    if (failedReads == kSameRead)
      answer = lastReadAnswer;
    else
      answer = failedReads <= kReadRetries ? IDRETRY : IDCANCEL;
    LogBox(caption, text, file, systemError, answer);
    if (answer == IDRETRY && failedReads != kSameRead) Sleep(kRetryPauseMs);
  }
  lastReadAnswer = answer;
  return answer == IDRETRY;
}

bool AskBreak(const char* text, const char* caption) {
  if (!Unattended()) return ShowBox(mainWindow, text, caption, MB_YESNO | MB_ICONEXCLAMATION, nullptr, 0) == IDYES;
  LogBox(caption, text, nullptr, 0, IDYES);
  SetExitCode(kExitStopped);
  return true;
}

void RequestStop(const char* czechWhy, const char* englishWhy) {
  LogLine(ChooseCString("Požadavek na zastavení: ", "Stop requested: "), ChooseCString(czechWhy, englishWhy));
  breakRequested = 1;
}
