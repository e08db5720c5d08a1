// Text strings and byte buffers. Literals here are code page 1250, like the program's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/appstate.h"
#include "core/buffers.h"
#include "core/memory_internal.h"
#include "core/text.h"
#include "hostwin/host_control.h"
#include "hostwin/host_memory.h"
#include "tests/host/support/program_state.h"

namespace {

std::string Str(const Text& t) { return std::string(t.Data(), t.Length()); }

class TextTest : public ProgramTest {};

TEST_F(TextTest, CopiesShareOneBlockAndChangesCopyOnWrite) {
  Text a = Text::FromCString("path");
  Text b = a;
  EXPECT_EQ(a.Block(), b.Block());
  EXPECT_EQ(a.Block()->refCount, 2);
  ASSERT_TRUE(b.Append("\\file"));
  EXPECT_EQ(Str(a), "path");
  EXPECT_EQ(Str(b), "path\\file");
  EXPECT_EQ(a.Block()->refCount, 1);
  EXPECT_EQ(a.Data()[a.Length()], 0);
  EXPECT_EQ(b.Data()[b.Length()], 0);
}

TEST_F(TextTest, EmptySharesTheStaticBlockAndFromCStringAllocates) {
  int before = emptyTextBlock.refCount;
  {
    Text e = Text::Empty();
    Text d;
    EXPECT_EQ(e.Block(), &emptyTextBlock);
    EXPECT_EQ(d.Block(), &emptyTextBlock);
    EXPECT_EQ(emptyTextBlock.refCount, before + 2);
  }
  EXPECT_EQ(emptyTextBlock.refCount, before);
  for (const char* s : {static_cast<const char*>(nullptr), ""}) {
    Text t = Text::FromCString(s);
    EXPECT_EQ(t.Length(), 0);
    EXPECT_NE(t.Block(), &emptyTextBlock);
    EXPECT_EQ(t.Data()[0], 0);
  }
}

TEST_F(TextTest, ConstructionFromBytes) {
  EXPECT_EQ(Str(Text::FromChar('x')), "x");
  EXPECT_EQ(Str(Text::FromCStringN("abcdef", 3)), "abc");
  EXPECT_EQ(Str(Text::FromCStringN("abc", -1)), "abc");
  EXPECT_EQ(Text::FromCStringN(nullptr, 5).Length(), 0);
  Text withZero = Text::FromCStringN("a\0b", 3);
  EXPECT_EQ(withZero.Length(), 3);
  EXPECT_EQ(withZero.FindChar('b'), -1) << "FindChar stops at the first zero byte";
  EXPECT_EQ(withZero.FindLastChar('b'), 2);
}

TEST_F(TextTest, Concatenation) {
  Text a = Text::FromCString("ab");
  const char* none = nullptr;
  EXPECT_EQ(Str(a + Text::FromCString("cd")), "abcd");
  EXPECT_EQ(Str("x" + a), "xab");
  EXPECT_EQ(Str(a + "y"), "aby");
  EXPECT_EQ(Str(a + 'z'), "abz");
  EXPECT_EQ(Str(none + a), "ab");
  EXPECT_EQ(Str(a + none), "ab");
}

TEST_F(TextTest, AssignAndSet) {
  Text a = Text::FromCString("one");
  Text b = Text::FromCString("two");
  a = b;
  EXPECT_EQ(a.Block(), b.Block());
  a = a;
  EXPECT_EQ(a.Block()->refCount, 2);
  ASSERT_TRUE(a.SetCString("three"));
  EXPECT_EQ(Str(a), "three");
  EXPECT_EQ(Str(b), "two");
  ASSERT_TRUE(a.SetCString(nullptr));
  EXPECT_EQ(a.Length(), 0);
  ASSERT_TRUE(a.SetCStringN("abcdef", 2));
  EXPECT_EQ(Str(a), "ab");
}

TEST_F(TextTest, SetNumber) {
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {{0, "0"}, {-15, "-15"}, {7, "7"}, {1000, "1000"},
               {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
  for (const auto& c : cases) {
    Text t;
    ASSERT_TRUE(t.SetNumber(c.value));
    EXPECT_EQ(Str(t), c.text) << c.value;
  }
}

TEST_F(TextTest, ExtractionClampsCounts) {
  Text abc = Text::FromCString("abc");
  const struct {
    const char* what;
    Text result;
    const char* expected;
  } cases[] = {
      {"Left(-5)", abc.Left(-5), ""},        {"Left(1000)", abc.Left(1000), "abc"},
      {"Left(1)", abc.Left(1), "a"},         {"Right(2)", abc.Right(2), "bc"},
      {"Right(-1)", abc.Right(-1), ""},      {"Right(9)", abc.Right(9), "abc"},
      {"Mid(1,5)", abc.Mid(1, 5), "bc"},     {"Mid(7,1)", abc.Mid(7, 1), ""},
      {"Mid(-2,2)", abc.Mid(-2, 2), "ab"},   {"Mid(1,-1)", abc.Mid(1, -1), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(c.result), c.expected) << c.what;
}

TEST_F(TextTest, Queries) {
  Text t = Text::FromCString("C:\\a\\b.txt");
  EXPECT_EQ(t.LastChar(), 't');
  EXPECT_EQ(Text().LastChar(), 0);
  EXPECT_EQ(t.FindChar('\\'), 2);
  EXPECT_EQ(t.FindChar('q'), -1);
  EXPECT_EQ(t.FindChar(0), -1);
  EXPECT_EQ(t.FindLastChar('\\'), 4);
  EXPECT_EQ(t.FindLastCharBefore('\\', 4), 2);
  EXPECT_EQ(t.FindLastCharBefore('\\', 1000), 4);
  EXPECT_EQ(t.FindLastCharBefore('C', 0), -1);
  EXPECT_EQ(t.FindLastCharBefore('C', -3), -1);
}

TEST_F(TextTest, Equality) {
  Text ab = Text::FromCString("ab");
  const char* none = nullptr;
  EXPECT_TRUE(ab == Text::FromCString("ab"));
  EXPECT_FALSE(ab == Text::FromCString("abc"));
  EXPECT_TRUE(ab == "ab");
  EXPECT_TRUE(ab != "aB");
  EXPECT_TRUE(Text() == none);
  EXPECT_FALSE(ab == none);
  EXPECT_TRUE(Text::FromChar('x') == 'x');
  EXPECT_FALSE(ab == 'a');
}

TEST_F(TextTest, CopyOutAndToWide) {
  Text t = Text::FromCString("žluť");  // code page 1250: 9E 6C 75 9D
  char out[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
  EXPECT_EQ(t.CopyOut(out), 4);
  EXPECT_EQ(out[4], '#');
  EXPECT_EQ(t.CopyOutZ(out), 5);
  EXPECT_EQ(out[4], 0);
  WCHAR wide[5] = {1, 1, 1, 1, 1};
  t.ToWide(wide);
  EXPECT_EQ(wide[0], 0x017E);
  EXPECT_EQ(wide[1], 'l');
  EXPECT_EQ(wide[3], 0x0165);
  EXPECT_EQ(wide[4], 0);
  WCHAR one[2] = {7, 7};
  Text().ToWide(one);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(one[1], 7) << "an empty string writes a single zero unit";

  // A double-byte system code page: two bytes, one unit; the text ends there.
  HostSetAnsiCodePage(932);
  // The room is length + 1 units, so that a zero written at the byte length
  // lands inside it and shows as a wrong unit, not as damage past the buffer.
  Text japanese = Text::FromCString("\x83\x66\x83\x58.a");  // "デス.a" in code page 932
  WCHAR units[7] = {1, 1, 1, 1, 1, 1, 1};
  japanese.ToWide(units);
  EXPECT_EQ(std::vector<WCHAR>(units, units + 5), (std::vector<WCHAR>{0x30C7, 0x30B9, '.', 'a', 0}));
}

TEST_F(TextTest, ResizeAndAppend) {
  Text t = Text::FromCString("abcdef");
  ASSERT_TRUE(t.Resize(3));
  EXPECT_EQ(Str(t), "abc");
  ASSERT_TRUE(t.Resize(5));
  EXPECT_EQ(t.Length(), 5);
  EXPECT_EQ(t.Data()[5], 0);
  EXPECT_EQ(std::string(t.Data(), 3), "abc");
  Text s = Text::FromCString("xy");
  ASSERT_TRUE(s.Append(s));
  EXPECT_EQ(Str(s), "xyxy");
  ASSERT_TRUE(s.Append(s.Data() + 1));  // bytes from inside the string itself
  EXPECT_EQ(Str(s), "xyxyyxy");
  ASSERT_TRUE(s.Append('!'));
  EXPECT_EQ(Str(s), "xyxyyxy!");
  Text e;
  ASSERT_TRUE(e.Append("new"));
  EXPECT_EQ(Str(e), "new");
  EXPECT_EQ(Text().Block(), &emptyTextBlock) << "appending to an empty string leaves the shared block alone";
}

TEST_F(TextTest, DeleteClampsAndMovesTheRest) {
  const struct {
    int start, count;
    const char* expected;
  } cases[] = {{1, 0x7fffffff, "a"}, {0, 2, "cd"}, {1, 0, "abcd"}, {-3, 1, "bcd"}, {9, 2, "abcd"}, {2, -1, "abcd"}};
  for (const auto& c : cases) {
    Text t = Text::FromCString("abcd");
    Text other = t;
    ASSERT_TRUE(t.Delete(c.start, c.count));
    EXPECT_EQ(Str(t), c.expected) << c.start << "," << c.count;
    EXPECT_EQ(t.Data()[t.Length()], 0);
    EXPECT_EQ(Str(other), "abcd");
  }
}

TEST_F(TextTest, TrimAndUpperCase) {
  Text t = Text::FromCString("\xA0 x");
  ASSERT_TRUE(t.TrimLeft());
  EXPECT_EQ(Str(t), "\xA0 x") << "bytes of 128 and above stop TrimLeft";
  t.SetCString(" \t\r\n value \t\r\n");
  ASSERT_TRUE(t.TrimLeft());
  ASSERT_TRUE(t.TrimRight());
  EXPECT_EQ(Str(t), "value");
  t.SetCString("   ");
  ASSERT_TRUE(t.TrimRight());
  EXPECT_EQ(t.Length(), 0);
  t.SetCString("příliš žluťoučký kůň c:\\x");
  ASSERT_TRUE(t.UpperCase());
  EXPECT_EQ(Str(t), "PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ C:\\X");
}

TEST_F(TextTest, ReMeasureCutsAtTheFirstZero) {
  Text t = Text::FromCStringN("ab\0cd", 5);
  t.ReMeasure();
  EXPECT_EQ(Str(t), "ab");
  t.ReMeasure();
  EXPECT_EQ(Str(t), "ab");
}

TEST_F(TextTest, StripPathChars) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\Program Files\\na:me?", "C:\\Program Files\\name"},
      {"a:b:c", "a:b:c"},  // no backslash anywhere: colons stay
      {"C:\\x\"*/<>?|y", "C:\\xy"},
      {"D:\\a\tb\x01" "c", "D:\\abc"},
      {"E:\\č\xFFš", "E:\\č\xFFš"},
      {"\\:lead", "\\lead"},
  };
  for (const auto& c : cases) {
    Text t = Text::FromCString(c.in);
    ASSERT_TRUE(t.StripPathChars());
    EXPECT_EQ(Str(t), c.out) << c.in;
  }

  // In code page 932 the second byte of 表 (0x95 0x5C) is no backslash before a colon.
  HostSetAnsiCodePage(932);
  Text japanese = Text::FromCString("Apps\x95\x5C:x");
  ASSERT_TRUE(japanese.StripPathChars());
  EXPECT_EQ(Str(japanese), "Apps\x95\x5C:x");
  HostSetAnsiCodePage(1250);
  Text czech = Text::FromCString("Apps\x95\x5C:x");
  ASSERT_TRUE(czech.StripPathChars());
  EXPECT_EQ(Str(czech), "Apps\x95\x5Cx");
}

TEST_F(TextTest, WindowTexts) {
  HWND parent = HostCreateWindow("Main", "title");
  HWND field = HostCreateWindow("EDIT", "C:\\Tovan", parent, 13009);
  Text t;
  ASSERT_TRUE(t.ReadWindowText(field));
  EXPECT_EQ(Str(t), "C:\\Tovan");
  Text::FromCString("new title").WriteWindowText(parent);
  EXPECT_EQ(HostWindowText(parent), "new title");
  Text::FromCString("D:\\x").WriteItemText(parent, 13009);
  EXPECT_EQ(HostWindowText(field), "D:\\x");
  Text::FromCString("nobody").WriteItemText(parent, 4242);  // no such control: nothing changes
  EXPECT_EQ(HostWindowText(parent), "new title");
  EXPECT_EQ(HostWindowText(field), "D:\\x");
  ASSERT_TRUE(t.ReadWindowText(nullptr));
  EXPECT_EQ(t.Length(), 0);
}

TEST_F(TextTest, ChooseFollowsTheLanguage) {
  Text cz = Text::FromCString("Konec");
  Text en = Text::FromCString("Quit");
  czech = 1;
  EXPECT_EQ(ChooseText(cz, en).Block(), cz.Block());
  EXPECT_STREQ(ChooseCString("a", "b"), "a");
  czech = 0;
  EXPECT_EQ(ChooseText(cz, en).Block(), en.Block());
  EXPECT_STREQ(ChooseCString("a", "b"), "b");
}

// Once the out-of-memory exit is under way, allocations return null: building
// operations then give the empty string and changing ones leave their string alone.
// Texts of more than 4096 bytes come from the heap, which is made to fail.
TEST_F(TextTest, MemoryFailureLeavesStringsAlone) {
  const std::string large(5000, 'x');
  Text keep = Text::FromCString(std::string(4200, 'k').c_str());
  MemMarkOutOfMemoryShown();
  HostFailHeapAfter(0);

  EXPECT_EQ(Text::FromCString(large.c_str()).Block(), &emptyTextBlock);
  EXPECT_EQ((keep + large.c_str()).Block(), &emptyTextBlock);
  EXPECT_FALSE(keep.Append(large.c_str()));
  EXPECT_FALSE(keep.SetCString(large.c_str()));
  Text shared = keep;
  EXPECT_FALSE(shared.UpperCase());
  EXPECT_FALSE(shared.Delete(0, 1));
  EXPECT_EQ(shared.Block(), keep.Block());
  EXPECT_EQ(keep.Length(), 4200);
  EXPECT_EQ(keep.Data()[0], 'k');
  EXPECT_TRUE(HostMessageBoxes().empty()) << "the box was already up";
}

TEST_F(TextTest, ByteBufferRange) {
  uint8_t bytes[16];
  ByteBuffer b{bytes, 16, bytes + 16};
  const struct {
    int offset;
    int32_t n;
    bool inside;
  } cases[] = {{0, 16, true}, {0, 17, false}, {15, 1, true}, {15, 2, false}, {16, 1, false},
               {-1, 1, false}, {4, 8, true},  {8, -1, false}, {0, 0, false}};
  for (const auto& c : cases)
    EXPECT_EQ(b.InRange(bytes + c.offset, c.n), c.inside) << c.offset << "+" << c.n;
  ByteBuffer cleared;
  cleared.Clear();
  EXPECT_EQ(cleared.start, nullptr);
  EXPECT_EQ(cleared.size, 0);
  EXPECT_FALSE(cleared.InRange(bytes, 1));
}

TEST_F(TextTest, ResourceBuffers) {
  HostRegisterResource(582, "EXE", {1, 2, 3, 4});
  HostRegisterResource(600, RT_BITMAP, {});
  ResourceBuffer r{};
  ASSERT_TRUE(r.LoadResourceData(582, "EXE"));
  EXPECT_EQ(r.size, 4);
  EXPECT_EQ(r.end, r.start + 4);
  EXPECT_EQ(r.start[2], 3);
  const uint8_t* systemData = r.start;

  ResourceBuffer missing{};
  missing.start = reinterpret_cast<uint8_t*>(&r);
  missing.size = 7;
  EXPECT_FALSE(missing.LoadResourceData(999, "EXE"));
  EXPECT_EQ(missing.size, 7) << "a missing resource leaves the view unchanged";

  ResourceBuffer empty{};
  EXPECT_FALSE(empty.LoadResourceData(600, RT_BITMAP));
  EXPECT_EQ(empty.size, 0);
  EXPECT_EQ(empty.end, empty.start);

  ResourceBuffer copy{};
  ASSERT_TRUE(copy.LoadResourceCopy(582, "exe"));
  EXPECT_NE(copy.start, systemData);
  copy.start[0] = 9;
  EXPECT_EQ(systemData[0], 1) << "the copy is private";
  copy.Release();
  EXPECT_EQ(copy.start, nullptr);
  EXPECT_EQ(copy.size, 0);
}

TEST(AppStateTest, GroupNamesAreCodePage1250) {
  // "příklady": ř is F8 and í is ED in code page 1250.
  EXPECT_EQ(static_cast<unsigned char>(czechGroups[1].name[1]), 0xF8);
  EXPECT_EQ(static_cast<unsigned char>(czechGroups[1].name[2]), 0xED);
  EXPECT_STREQ(englishGroups[8].name, "sources to generate sprites");
  for (int g = 0; g < kGroupCount; g++) {
    EXPECT_EQ(czechGroups[g].defaultSelected, 1);
    EXPECT_EQ(englishGroups[g].selected, 1);
    EXPECT_EQ(englishGroups[g].installed, 0);
  }
}

}  // namespace
