// The command line. Without a switch the program ignores it, as it always has.
// With one, /S or /PASSIVE run it unattended and the other switches say what to
// do; without either they preset the wizard. The switch names and the exit codes
// below are what administrators and deployment tools are told (README,
// packaging/winget), and the tests that check those read them from this header.
#pragma once

#include <stdint.h>

#include "core/text.h"

// The program's exit codes, as deployment tools read them. Without a switch the
// program always ends with 0.
enum ExitCode : uint32_t {
  kExitSuccess = 0,                // done, or nothing to change
  kExitDiskFull = 112,             // not enough free space on the destination drive
  kExitStopped = 1602,             // the run was stopped: its window closed, the session ending
  kExitFatal = 1603,               // a fatal error during the run
  kExitAlreadyRunning = 1618,      // another copy of the setup program, or the application, runs
  kExitUnreadable = 1620,          // the setup file cannot be read, or its package is damaged
  kExitInvalidCommandLine = 1639,  // a command line the program cannot take
};

// The switches, compared without regard to case. A name ending in '=' takes a
// value right behind it.
enum SwitchId {
  kSwitchSilent,       // no window, no box
  kSwitchPassive,      // the progress page only; ends by itself
  kSwitchDestination,  // the destination of a first installation
  kSwitchComponents,   // the groups to have installed: 0 to 8 separated by commas, or "all"
  kSwitchLanguage,     // cs or en
  kSwitchAllUsers,     // shortcuts and the user folder in the common folders
  kSwitchLog,          // the log file
  kSwitchUninstall,    // uninstall (with /S or /PASSIVE)
  kSwitchCount
};
inline constexpr const char* kSwitchNames[kSwitchCount] = {"/S",     "/PASSIVE",  "/D=",   "/COMPONENTS=",
                                                           "/LANG=", "/ALLUSERS", "/LOG=", "/UNINSTALL"};

enum RunMode {
  kAttended,  // the wizard, a person answers
  kSilent,    // /S
  kPassive,   // /PASSIVE
};

// What makes a command line invalid (exit code 1639).
enum SwitchProblem {
  kSwitchesFine,
  kNotASwitch,           // a word that is no switch, beside switches
  kUnknownSwitch,
  kRepeatedSwitch,
  kSilentAndPassive,
  kEmptyValue,           // /LOG= without a file
  kBadLanguage,          // /LANG= other than cs or en
  kBadGroups,            // /COMPONENTS= other than numbers 0 to 8 separated by commas, or all
  kRelativeDestination,  // /D= that is no full path (drive and root, or \\server\share)
  kUninstallWithGroups,  // /COMPONENTS with an uninstallation
  kUninstallAttended,    // /UNINSTALL without /S or /PASSIVE
  kNoGroups,             // an empty selection for a first installation
};

// A piece of the command line, quotes and all; no piece when length is 0.
struct CommandLinePiece {
  const char* start;
  int32_t length;
};

struct Switches {
  bool given;                    // the command line holds a switch, so it counts
  int32_t mode;                  // RunMode
  bool uninstall;                // /UNINSTALL
  bool allUsers;                 // /ALLUSERS
  int32_t language;              // /LANG: 1 Czech, 0 English, -1 not given
  bool hasComponents;            // /COMPONENTS
  uint16_t components;           // bit g: group g
  bool hasDestination;           // /D
  CommandLinePiece destination;  // its value
  CommandLinePiece log;          // /LOG's value; length 0 when not given
  const char* commandLine;       // the whole line, for the log
  int32_t problem;               // SwitchProblem
  CommandLinePiece problemWord;  // the word at fault
};
extern Switches switches;

// Reads the program's command line (its own name first, as GetCommandLineA gives
// it) into out, which then points into line. Allocates nothing, so that it can
// run before the memory manager exists.
// Words are separated by blanks; double quotes keep blanks inside a word and are
// dropped, backslashes are plain characters. An unquoted /D= takes the words
// after it up to the next one that begins with '/', blanks and all: the
// destination may be the last switch and hold blanks unquoted.
void ParseCommandLine(const char* line, Switches* out);

// Whether group g is chosen: as /COMPONENTS says, else otherwise.
uint8_t GroupChosen(int g, uint8_t otherwise);

// A piece's text without its quotes, trimmed.
Text PieceText(const CommandLinePiece& piece);

// What is wrong with the command line, in the program's language, for the log.
Text SwitchProblemText(const Switches& s);
