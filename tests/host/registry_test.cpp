// Registry access: the read, write and delete rules against the in-memory registry,
// which keeps value types and sizes as the system does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/appstate.h"
#include "core/registry.h"
#include "hostwin/host_registry.h"
#include "tests/host/support/program_state.h"

namespace {

const char kVersionPath[] = "Software\\Halvick Software\\Tovan\\2.50";
const char kProductPath[] = "Software\\Halvick Software\\Tovan";

std::string Str(const Text& t) { return std::string(t.Data(), t.Length()); }
Text T(const std::string& s) { return Text::FromCStringN(s.data(), static_cast<int>(s.size())); }
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
// The text and its terminating zero, as REG_SZ values are normally stored.
std::string Z(const std::string& s) { return s + std::string(1, 0); }

class Registry : public ProgramTest {};

TEST_F(Registry, ReadRegTextTakesOnlyRegSzThatFitsCutsAtZeroAndTrims) {
  std::string longest(299, 'x');
  struct Case {
    const char* what;
    DWORD type;
    std::string data;  // stored bytes, exactly
    std::string expected;
  } cases[] = {
      {"plain text", REG_SZ, Z("C:\\Tovan"), "C:\\Tovan"},
      {"code page 1250 bytes kept", REG_SZ, Z("C:\\Programy\\Vimo \x9a\xe8"), "C:\\Programy\\Vimo \x9a\xe8"},
      {"REG_EXPAND_SZ", REG_EXPAND_SZ, Z("%ProgramFiles%"), ""},
      {"REG_DWORD", REG_DWORD, std::string("\x01\0\0\0", 4), ""},
      {"REG_BINARY holding text", REG_BINARY, Z("1"), ""},
      {"REG_MULTI_SZ", REG_MULTI_SZ, Z(Z("1")), ""},
      {"blanks around", REG_SZ, Z("  1  "), "1"},
      {"tabs and line breaks around", REG_SZ, Z("\t\r\nD:\\Apps\r\n\t"), "D:\\Apps"},
      {"blanks inside kept", REG_SZ, Z(" C:\\Program Files "), "C:\\Program Files"},
      {"zero byte inside", REG_SZ, Z(std::string("ab\0cd", 5)), "ab"},
      {"zero byte first", REG_SZ, Z(std::string("\0abc", 4)), ""},
      {"only the zero", REG_SZ, Z(""), ""},
      {"no bytes at all", REG_SZ, std::string(), ""},
      {"only blanks", REG_SZ, Z("   "), ""},
      {"299 characters fill the buffer", REG_SZ, Z(longest), longest},
      {"300 characters do not fit", REG_SZ, Z(longest + "y"), ""},
      {"written without its zero", REG_SZ, "abc", "abc"},
      {"300 characters without a zero fit", REG_SZ, longest + "y", longest + "y"},
      {"301 characters without a zero do not", REG_SZ, longest + "yz", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostRegSetValue(HKEY_LOCAL_MACHINE, kVersionPath, "Value", c.type, Bytes(c.data));
    EXPECT_EQ(Str(ReadRegText(versionKey, T("Value"))), c.expected);
    EXPECT_EQ(HostRegOpenHandleCount(), 0);
  }
}

TEST_F(Registry, ReadsGiveEmptyTextWhenTheValueCannotBeHad) {
  HostRegSetText(HKEY_LOCAL_MACHINE, kVersionPath, "Path", "C:\\Tovan");
  EXPECT_EQ(Str(ReadRegText(versionKey, T("Missing"))), "");
  EXPECT_EQ(Str(ReadRegText(T("Software\\Halvick Software\\Nothing"), T("Path"))), "");
  HostRegFailOpens(true);
  EXPECT_EQ(Str(ReadRegText(versionKey, T("Path"))), "");
  HostRegFailOpens(false);
  EXPECT_EQ(Str(ReadRegText(versionKey, T("Path"))), "C:\\Tovan");
  EXPECT_EQ(HostRegOpenHandleCount(), 0);
}

TEST_F(Registry, EachReadLooksUnderItsOwnRoot) {
  const char shellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  HostRegSetText(HKEY_CURRENT_USER, kVersionPath, "Path", "from the user's key");
  HostRegSetText(HKEY_LOCAL_MACHINE, shellFolders, "Programs", "from the machine's key");
  EXPECT_EQ(Str(ReadRegText(versionKey, T("Path"))), "");
  EXPECT_EQ(Str(ReadShellFolder(T("Programs"))), "");

  HostRegSetText(HKEY_CURRENT_USER, shellFolders, "Programs", " C:\\Start Menu\\Programs\t");
  HostRegSetValue(HKEY_CURRENT_USER, shellFolders, "Desktop", REG_EXPAND_SZ, Bytes(Z("%D%")));
  EXPECT_EQ(Str(ReadShellFolder(T("Programs"))), "C:\\Start Menu\\Programs");
  EXPECT_EQ(Str(ReadShellFolder(T("Desktop"))), "");
  EXPECT_EQ(HostRegOpenHandleCount(), 0);
}

TEST_F(Registry, WriteRegTextStoresRegSzWithItsZeroAndCreatesMissingKeys) {
  ASSERT_FALSE(HostRegKeyExists(HKEY_LOCAL_MACHINE, kProductPath));
  WriteRegText(versionKey, T("Path"), T("C:\\Program Files\\Tovan"));
  EXPECT_TRUE(HostRegKeyExists(HKEY_LOCAL_MACHINE, kProductPath));
  auto path = HostRegGetValue(HKEY_LOCAL_MACHINE, kVersionPath, "Path");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->type, DWORD(REG_SZ));
  EXPECT_EQ(path->data, Bytes(Z("C:\\Program Files\\Tovan")));

  // An empty text is one zero byte, and reads back empty.
  WriteRegText(versionKey, T("Group4"), emptyText);
  auto group = HostRegGetValue(HKEY_LOCAL_MACHINE, kVersionPath, "Group4");
  ASSERT_TRUE(group);
  EXPECT_EQ(group->type, DWORD(REG_SZ));
  EXPECT_EQ(group->data, std::vector<uint8_t>{0});
  EXPECT_EQ(Str(ReadRegText(versionKey, T("Group4"))), "");

  // A value of another type is replaced; blanks are written as they are.
  HostRegSetValue(HKEY_LOCAL_MACHINE, kVersionPath, "Group0", REG_DWORD, {1, 0, 0, 0});
  WriteRegText(versionKey, T("Group0"), T(" 1 "));
  group = HostRegGetValue(HKEY_LOCAL_MACHINE, kVersionPath, "Group0");
  ASSERT_TRUE(group);
  EXPECT_EQ(group->type, DWORD(REG_SZ));
  EXPECT_EQ(group->data, Bytes(Z(" 1 ")));
  EXPECT_EQ(Str(ReadRegText(versionKey, T("Group0"))), "1");
  EXPECT_EQ(HostRegOpenHandleCount(), 0);
}

TEST_F(Registry, WriteRegTextThatCannotCreateTheKeyChangesNothing) {
  HostRegFailCreates(true);
  WriteRegText(versionKey, T("Path"), T("C:\\Tovan"));
  EXPECT_FALSE(HostRegKeyExists(HKEY_LOCAL_MACHINE, kProductPath));
  EXPECT_EQ(HostRegOpenHandleCount(), 0);
}

TEST_F(Registry, DeleteRegValueRemovesOneValueAndCreatesNothing) {
  HostRegSetText(HKEY_LOCAL_MACHINE, kVersionPath, "Path", "C:\\Tovan");
  HostRegSetText(HKEY_LOCAL_MACHINE, kVersionPath, "Group0", "1");
  DeleteRegValue(versionKey, T("Path"));
  EXPECT_FALSE(HostRegGetValue(HKEY_LOCAL_MACHINE, kVersionPath, "Path"));
  EXPECT_TRUE(HostRegGetValue(HKEY_LOCAL_MACHINE, kVersionPath, "Group0"));
  EXPECT_TRUE(HostRegKeyExists(HKEY_LOCAL_MACHINE, kVersionPath));

  DeleteRegValue(versionKey, T("Path"));  // already gone
  DeleteRegValue(uninstallEntryKey, T("DisplayName"));
  EXPECT_FALSE(HostRegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));

  HostRegFailOpens(true);
  DeleteRegValue(versionKey, T("Group0"));
  EXPECT_TRUE(HostRegGetValue(HKEY_LOCAL_MACHINE, kVersionPath, "Group0"));
  EXPECT_EQ(HostRegOpenHandleCount(), 0);
}

}  // namespace
