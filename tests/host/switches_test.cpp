// The command line: what each line makes of the switches, or why it is refused
// (exit code 1639) with the line the log gets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/unattended.h"
#include "core/appstate.h"
#include "core/setuplog.h"
#include "core/switches.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "tests/host/support/program_state.h"

namespace {

std::string Piece(const CommandLinePiece& piece) {
  Text text = PieceText(piece);
  return std::string(text.Data(), text.Length());
}

// The switches as one line: what the program will do with them.
std::string Describe(const Switches& s) {
  if (!s.given) return "ignored";
  std::ostringstream out;
  out << (s.mode == kSilent ? "silent" : s.mode == kPassive ? "passive" : "wizard");
  if (s.uninstall) out << " uninstall";
  if (s.hasDestination) out << " dest=[" << Piece(s.destination) << "]";
  if (s.hasComponents) {
    out << " groups=";
    for (int g = 0; g < 9; g++)
      if (s.components & (1 << g)) out << g;
  }
  if (s.language >= 0) out << (s.language ? " cs" : " en");
  if (s.allUsers) out << " allusers";
  if (s.log.length) out << " log=[" << Piece(s.log) << "]";
  return out.str();
}

// A program that has just started, with drive C: and the temporary folder in a
// sandbox, again after each run that ended the program.
class SwitchesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    root = (std::filesystem::temp_directory_path() / ("switches_test." + std::to_string(getpid()))).string();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/c/Temp");
    Restart();
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  void Restart() {
    ResetProgramState();
    HostSetDriveRoot('C', root + "/c");
    HostSetTempPath("C:\\Temp\\");
  }
  std::string root;
};

TEST_F(SwitchesTest, CommandLines) {
  struct Case {
    const char* line;
    std::string expected;  // Describe, or the log's line about a refused one
  } cases[] = {
      // No switch: the command line is ignored, whatever it holds.
      {"Setup.exe", "ignored"},
      {"\"C:\\Program Files\\Setup\\Setup.exe\" install now", "ignored"},
      {"Setup.exe /S", "silent"},
      {"Setup.exe /s /passive=", "Invalid command line: unknown switch /passive="},
      {"\"C:\\My Setup\\Setup.exe\" /passive /Lang=CS", "passive cs"},
      // The destination: unquoted to the next switch, blanks and all; quoted either way.
      {"Setup.exe /S /D=C:\\Program Files\\Tovan", "silent dest=[C:\\Program Files\\Tovan]"},
      {"Setup.exe /S /D=C:\\Program Files\\Tovan  /LOG=C:\\t.log",
       "silent dest=[C:\\Program Files\\Tovan] log=[C:\\t.log]"},
      {"Setup.exe \"/D=C:\\Program Files\\Tovan\" /S", "silent dest=[C:\\Program Files\\Tovan]"},
      {"Setup.exe /S /D=\"C:\\Program Files\\Tovan\"", "silent dest=[C:\\Program Files\\Tovan]"},
      {"Setup.exe /S /d=\\\\server\\apps\\Tovan", "silent dest=[\\\\server\\apps\\Tovan]"},
      {"Setup.exe /D=D:/Apps/Tovan", "wizard dest=[D:/Apps/Tovan]"},
      {"Setup.exe /S /COMPONENTS=0,3,8", "silent groups=038"},
      {"Setup.exe /S /components=All", "silent groups=012345678"},
      {"Setup.exe /S /COMPONENTS=", "silent groups="},
      {"Setup.exe /S /ALLUSERS /LOG=\"C:\\My Logs\\setup.log\"", "silent allusers log=[C:\\My Logs\\setup.log]"},
      {"Uninstal.exe /S /UNINSTALL /LANG=en", "silent uninstall en"},
      {"Setup.exe /COMPONENTS=1 /LANG=cs", "wizard groups=1 cs"},
      // Refused.
      {"Setup.exe /S /X", "Invalid command line: unknown switch /X"},
      {"Setup.exe /S /SILENT", "Invalid command line: unknown switch /SILENT"},
      {"Setup.exe /D", "Invalid command line: unknown switch /D"},
      {"Setup.exe /S now", "Invalid command line: not a switch: now"},
      {"Setup.exe /S /LOG=C:\\a.log /s", "Invalid command line: switch given twice: /s"},
      {"Setup.exe /S /PASSIVE", "Invalid command line: /S and /PASSIVE together"},
      {"Setup.exe /S /COMPONENTS=9",
       "Invalid command line: groups other than numbers 0 to 8 separated by commas, or all: /COMPONENTS=9"},
      {"Setup.exe /S /COMPONENTS=1,,2",
       "Invalid command line: groups other than numbers 0 to 8 separated by commas, or all: /COMPONENTS=1,,2"},
      {"Setup.exe /S /COMPONENTS=1,2,",
       "Invalid command line: groups other than numbers 0 to 8 separated by commas, or all: /COMPONENTS=1,2,"},
      {"Setup.exe /S /D=Tovan", "Invalid command line: a destination folder that is no full path: /D=Tovan"},
      {"Setup.exe /S /D=C:Tovan", "Invalid command line: a destination folder that is no full path: /D=C:Tovan"},
      {"Setup.exe /S /D=", "Invalid command line: a destination folder that is no full path: /D="},
      {"Setup.exe /S /LANG=de", "Invalid command line: a language other than cs or en: /LANG=de"},
      {"Setup.exe /S /LOG=", "Invalid command line: no value: /LOG="},
      {"Setup.exe /S /UNINSTALL /COMPONENTS=1", "Invalid command line: /COMPONENTS with an uninstallation"},
      {"Setup.exe /UNINSTALL", "Invalid command line: /UNINSTALL without /S or /PASSIVE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ParseCommandLine(c.line, &switches);
    if (switches.problem == kSwitchesFine) {
      EXPECT_EQ(Describe(switches), c.expected);
      continue;
    }
    // Refused: the log (unattended, or with /LOG) says why, and the program ends.
    std::string log = switches.log.length ? HostPath(PieceText(switches.log).Data())
                      : switches.mode != kAttended ? root + "/c/Temp/Tovan 2.50 setup.log"
                                                   : "";
    if (!log.empty()) std::remove(log.c_str());
    unsigned code = 0;
    try {
      BeginSwitchedRun(false);
    } catch (const HostExit& e) {
      code = e.code;
    }
    Restart();  // the heap went with the program
    EXPECT_EQ(code, kExitInvalidCommandLine);
    if (log.empty()) continue;
    std::ifstream in(log, std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(whole, "Tovan 2.50 setup\r\nCommand line: " + std::string(c.line) + "\r\n" + c.expected +
                         "\r\nExit code: 1639\r\n");
  }
}

}  // namespace
