// The package reader: the checks of the program file's headers, the ".setupd"
// section, the package header and lists, the package checksum, what is recorded,
// the read-error box and the retry loop. Literals are code page 1250, like the
// program's.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/appstate.h"
#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "package/package.h"
#include "tests/host/support/program_state.h"
#include "tests/host/support/setup_fixture.h"

namespace {

typedef std::vector<uint8_t> Bytes;

uint32_t IndependentChecksum(const Bytes& file, const SetupFixture& f) {
  uint32_t sum = 0;
  for (uint32_t i = f.headerPos + 8; i < f.streamsPos; i++) {
    sum += file[i];
    sum = (sum << 1) | (sum >> 31);
  }
  return sum;
}

class PackageReaderTest : public ProgramTest {
 protected:
  // Writes the file, points ownPath at it and reads it; every attempt closes the file.
  bool ReadFile(const Bytes& file) {
    ownPath = Text::FromCString(WriteTestFile("setup.exe", file).c_str());
    bool ok = ReadPackage();
    EXPECT_EQ(HostOpenFileCount(), 0) << "the file is closed";
    return ok;
  }
  Bytes List(int g) const {
    const ByteBuffer& b = currentGroups[g].fileList;
    return Bytes(b.start, b.start + b.size);
  }
};

TEST(PackageChecksum, AddsEachByteAndRotatesLeft) {
  struct Case {
    uint32_t sum;
    uint8_t byte;
    uint32_t result;
  } steps[] = {
      {0, 0, 0}, {0, 1, 2}, {0, 0xFF, 0x1FE}, {0x80000000, 0, 1}, {0x7FFFFFFF, 1, 1}, {0xFFFFFFFF, 1, 0},
      {0xC0000000, 0x10, 0x80000021},
  };
  for (const Case& c : steps) EXPECT_EQ(ChecksumStep(c.sum, c.byte), c.result) << std::hex << c.sum << " + " << int(c.byte);
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(ChecksumBytes(0, abc, 3), 0x556u);
  EXPECT_EQ(ChecksumBytes(0x556, abc, 0), 0x556u);
  EXPECT_EQ(ChecksumBytes(ChecksumBytes(0, abc, 1), abc + 1, 2), 0x556u) << "runs on over pieces";
}

// ChecksumBytes takes eight bytes at a time; it must agree with the step rule
// everywhere, above all where a sum carries out of bit 31 at some step.
TEST(PackageChecksum, ManyBytesAgreeWithTheStepByStepRule) {
  uint64_t state = 88172645463325252ull;
  auto next = [&state] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  // A start from which the sum carries out of bit 31 at step `at`, and at no
  // step before: the steps undone from a value that carries (0 when none fits).
  auto carryingStart = [&next](const uint8_t* bytes, int at) -> uint32_t {
    if (bytes[at] == 0) return 0;
    uint32_t x = 0xFFFFFFFFu - static_cast<uint32_t>(next() % bytes[at]);
    for (int j = at - 1; j >= 0; j--) {
      uint32_t before = (x >> 1) | (x << 31);
      if (before < bytes[j]) return 0;
      x = before - bytes[j];
    }
    return x;
  };
  int carrying = 0;
  for (int n = 0; n < 400000; n++) {
    uint8_t bytes[19];
    uint64_t bits = next();
    for (int k = 0; k < 19; k++) {
      uint8_t random = static_cast<uint8_t>(bits >> (8 * (k % 8))) ^ static_cast<uint8_t>(k * 37);
      bytes[k] = n % 4 == 0 ? 0xFF : n % 4 == 1 ? (random & 7) : n % 4 == 2 ? random : (random | 0xF0);
    }
    int count = static_cast<int>(next() % 20);
    uint32_t sum = static_cast<uint32_t>(next());
    if (n % 4 == 1) sum = static_cast<uint32_t>(next() % 70000);  // just above zero
    // Eight steps at once sum past 2^32 without a carry in any step.
    if (n % 4 == 3) sum = (sum | 0x00FFFE00u) & ~0x01000000u;
    if (n % 4 == 2 && count > 0) {
      uint32_t start = carryingStart(bytes, static_cast<int>(next() % count));
      if (start != 0) sum = start, carrying++;
    }
    uint32_t expected = sum;
    for (int k = 0; k < count; k++) expected = ChecksumStep(expected, bytes[k]);
    ASSERT_EQ(ChecksumBytes(sum, bytes, count), expected) << std::hex << "from " << sum << ", " << std::dec << count;
  }
  EXPECT_GT(carrying, 40000) << "starts that carry are well represented";
}

TEST_F(PackageReaderTest, SoundPackageFillsHeaderLocationAndLists) {
  SetupFixture f;
  f.peOffset = 0xF0;
  f.buildTime = 0x01D2345678ABCDEFull;
  Bytes file = f.Build();
  ASSERT_TRUE(ReadFile(file));

  EXPECT_EQ(packageHeader.checksum, f.Checksum());
  EXPECT_EQ(packageHeader.buildTime.dwLowDateTime, 0x78ABCDEFu);
  EXPECT_EQ(packageHeader.buildTime.dwHighDateTime, 0x01D23456u);
  for (int g = 0; g < kGroupCount; g++) {
    SCOPED_TRACE("group " + std::to_string(g));
    EXPECT_EQ(packageHeader.groups[g].fileCount, f.groups[g].fileCount);
    EXPECT_EQ(packageHeader.groups[g].sizeKB, f.groups[g].sizeKB);
    EXPECT_EQ(packageHeader.groups[g].listLength, f.groups[g].list.size());
    EXPECT_EQ(packageHeader.groups[g].streamLength, f.groups[g].stream.size());
    EXPECT_EQ(List(g), f.groups[g].list);
  }
  const FixtureSection& s = f.sections[1];
  const uint32_t sectionHeader = f.sectionTablePos + 40;
  EXPECT_EQ(packageLocation.packageOffset, 0x2000);
  EXPECT_EQ(static_cast<uint32_t>(packageLocation.packageRawSize), s.rawSize);
  EXPECT_EQ(packageLocation.packageVirtualAddress, 0x3000);
  EXPECT_EQ(static_cast<uint32_t>(packageLocation.streamsOffset), f.streamsPos);
  EXPECT_EQ(static_cast<uint32_t>(packageLocation.rawSizeFieldPos), sectionHeader + 16);
  EXPECT_EQ(static_cast<uint32_t>(packageLocation.virtualSizeFieldPos), sectionHeader + 8);
  EXPECT_EQ(packageLocation.imageSizeFieldPos, 0xF0 + 80);
  EXPECT_EQ(packageLocation.subsystemFieldPos, 0xF0 + 92);
  EXPECT_EQ(Le32(file, packageLocation.rawSizeFieldPos), s.rawSize);
  EXPECT_EQ(Le32(file, packageLocation.virtualSizeFieldPos), s.virtualSize);
  EXPECT_EQ(Le32(file, packageLocation.imageSizeFieldPos), 0x5000u);

  // The entries walk as the runs walk them.
  FileEntry entry;
  const uint8_t* p = TakeFileEntry(currentGroups[2].fileList.start, &entry);
  EXPECT_EQ(entry.size, 3000u);
  EXPECT_EQ(entry.checksum, 0x2000u);
  EXPECT_EQ(std::string(entry.name, entry.nameLength), "GROUP2\\FILE0.DAT");
  TakeFileEntry(p, &entry);
  EXPECT_EQ(std::string(entry.name, entry.nameLength), "GROUP2\\FILE1.DAT");
}

struct HeaderCase {
  const char* what;
  std::function<void(SetupFixture&)> change;        // before the build
  std::function<void(Bytes&, const SetupFixture&)> patch;  // after it
  bool accepted;
};

void NoChange(SetupFixture&) {}
void NoPatch(Bytes&, const SetupFixture&) {}

TEST_F(PackageReaderTest, ExecutableAndPackageHeaderChecks) {
  auto peOffset = [](int32_t v) { return [v](SetupFixture& f) { f.peOffset = v; }; };
  auto sectionCount = [](int v) { return [v](SetupFixture& f) { f.sectionCount = v; }; };
  auto optionalSize = [](uint16_t v) { return [v](SetupFixture& f) { f.optionalSize = v; }; };
  auto rawSize = [](uint32_t v) {
    return [v](Bytes& b, const SetupFixture& f) { PutLe32(b, f.sectionTablePos + 40 + 16, v); };
  };
  auto setByte = [](std::function<size_t(const SetupFixture&)> at, uint8_t v) {
    return [at, v](Bytes& b, const SetupFixture& f) { b[at(f)] = v; };
  };
  auto cutAt = [](std::function<size_t(const SetupFixture&)> at) {
    return [at](Bytes& b, const SetupFixture& f) { b.resize(at(f)); };
  };
  auto smallFile = [](size_t size) {
    return [size](SetupFixture& f) {
      f.packageOffset = 1024;
      f.minimumFileSize = size;
    };
  };
  // The section table ends at peOffset + 24 + optionalSize + 80 (two sections).
  const uint16_t tableToEnd = static_cast<uint16_t>(8192 - 0x80 - 24 - 80);

  const HeaderCase cases[] = {
      {"sound", NoChange, NoPatch, true},
      {"whole package inside a file of 8192 bytes", smallFile(8192), NoPatch, true},
      {"the same in a file of 8191 bytes", smallFile(8191), NoPatch, false},
      {"no MZ", NoChange, setByte([](const SetupFixture&) { return 1; }, 'Y'), false},
      {"e_lfanew 95", peOffset(95), NoPatch, false},
      {"e_lfanew 96", peOffset(96), NoPatch, true},
      {"e_lfanew 4095", peOffset(4095), NoPatch, true},
      {"e_lfanew 4096", peOffset(4096), NoPatch, false},
      {"e_lfanew negative", NoChange, [](Bytes& b, const SetupFixture&) { PutLe32(b, 60, 0xFFFFFF80u); }, false},
      {"PE signature \"PE\\0\\1\"", NoChange, setByte([](const SetupFixture& f) { return f.peOffset + 3; }, 1), false},
      {"PE signature \"pE\"", NoChange, setByte([](const SetupFixture& f) { return f.peOffset; }, 'p'), false},
      {"NumberOfSections 0", sectionCount(0), NoPatch, false},
      {"NumberOfSections 1001", sectionCount(1001), NoPatch, false},
      {"NumberOfSections 1, the package section alone",
       [](SetupFixture& f) {
         f.sections.erase(f.sections.begin());
         f.packageSection = 0;
       },
       NoPatch, true},
      {"SizeOfOptionalHeader 49", optionalSize(49), NoPatch, false},
      {"SizeOfOptionalHeader 50", optionalSize(50), NoPatch, true},
      {"SizeOfOptionalHeader 10001", optionalSize(10001), NoPatch, false},
      {"section table ends at byte 8192", optionalSize(tableToEnd), NoPatch, true},
      {"section table ends at byte 8193", optionalSize(static_cast<uint16_t>(tableToEnd + 1)), NoPatch, false},
      {"SizeOfRawData 9", NoChange, rawSize(9), false},
      {"SizeOfRawData 10", NoChange, rawSize(10), true},
      {"SizeOfRawData negative", NoChange, rawSize(0x80000000u), false},
      {"magic \"SET \"", [](SetupFixture& f) { f.magic[3] = ' '; }, NoPatch, false},
      {"magic \"SEt\\t\"", [](SetupFixture& f) { f.magic[2] = 't'; }, NoPatch, false},
      {"magic \"xET\\t\"", [](SetupFixture& f) { f.magic[0] = 'x'; }, NoPatch, false},
      {"header cut at 159 bytes", NoChange, cutAt([](const SetupFixture& f) { return f.headerPos + 159; }), false},
      {"ninth list cut short", NoChange, cutAt([](const SetupFixture& f) { return f.streamsPos - 1; }), false},
      {"header and lists only", NoChange, cutAt([](const SetupFixture& f) { return f.streamsPos; }), true},
      {"stored checksum off by one",
       [](SetupFixture& f) {
         f.storeChecksum = false;
         f.storedChecksum = f.Checksum() + 1;
       },
       NoPatch, false},
      {"a stream byte changed", NoChange, setByte([](const SetupFixture& f) { return f.streamsPos + 40; }, 0x77),
       true},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetupFixture f;
    c.change(f);
    Bytes file = f.Build();
    c.patch(file, f);
    EXPECT_EQ(ReadFile(file), c.accepted);
  }
}

TEST_F(PackageReaderTest, SectionNameMatchAndFirstMatchWins) {
  struct Case {
    const char* what;
    std::string firstName;
    bool firstIsPackage;  // else the second section holds the package
    std::string secondName;
    bool accepted;
  } cases[] = {
      {"\".setupd\" then a zero", ".text", false, std::string(".setupd\0", 8), true},
      {"\".setupd\" then a non-zero eighth byte", ".text", false, ".setupdx", false},
      {"\".setup\"", ".text", false, ".setup", false},
      {"upper case", ".text", false, ".SETUPD", false},
      {"two matches: the first is the package", ".setupd", true, ".setupd", true},
      {"two matches: the second is the package", ".setupd", false, ".setupd", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetupFixture f;
    f.sections[0].name = SectionName(c.firstName);
    f.sections[1].name = SectionName(c.secondName);
    f.packageSection = c.firstIsPackage ? 0 : 1;
    // The other section points at bytes that hold no package.
    f.sections[c.firstIsPackage ? 1 : 0].rawPointer = 0x1000;
    f.sections[c.firstIsPackage ? 1 : 0].rawSize = 0x1000;
    EXPECT_EQ(ReadFile(f.Build()), c.accepted);
  }
}

// Every byte from the build time to the end of the lists is in the sum: changing it
// fails the attempt, and storing the checksum of the changed bytes makes it pass
// again (for the bytes that do not change the shape of the lists).
TEST_F(PackageReaderTest, ChecksumCoversHeaderBytes8To159AndEveryList) {
  SetupFixture f;
  const Bytes sound = f.Build();
  std::vector<bool> shapes(sound.size());
  for (int g = 0; g < 9; g++)
    for (int i : {0, 1, 2, 3, 8, 9, 10, 11}) shapes[f.headerPos + 16 + 16 * g + i] = true;
  for (uint32_t p = f.listsPos; p < f.streamsPos; p += 9 + sound[p + 8]) shapes[p + 8] = true;

  int checked = 0;
  for (uint32_t at = f.headerPos + 8; at < f.streamsPos; at++) {
    SCOPED_TRACE("byte " + std::to_string(at - f.headerPos) + " of the package");
    Bytes file = sound;
    file[at] ^= 0x01;
    EXPECT_FALSE(ReadFile(file));
    if (shapes[at]) continue;
    PutLe32(file, f.headerPos + 4, IndependentChecksum(file, f));
    EXPECT_TRUE(ReadFile(file));
    checked++;
  }
  EXPECT_GT(checked, 500);
}

TEST_F(PackageReaderTest, EmptyListReadsNothingAndLeavesTheSumAlone) {
  SetupFixture f;
  f.groups[4] = FixtureGroup();
  f.groups[4].stream = {1, 2, 3};
  f.groups[8] = FixtureGroup();
  ASSERT_TRUE(ReadFile(f.Build()));
  EXPECT_EQ(currentGroups[4].fileList.size, 0);
  EXPECT_EQ(currentGroups[8].fileList.size, 0);
  EXPECT_EQ(List(5), f.groups[5].list);
  EXPECT_EQ(static_cast<uint32_t>(packageLocation.streamsOffset), f.streamsPos);
}

TEST_F(PackageReaderTest, UninstallerImageReadsLikeTheSetupProgram) {
  SetupFixture f;
  for (int g = 0; g < 9; g++) f.groups[g].stream.resize(3000 + 100 * g, static_cast<uint8_t>(g));
  Bytes setup = f.Build();
  ASSERT_TRUE(ReadFile(setup));
  PackageHeader setupHeader = packageHeader;
  PackageLocation setupLocation = packageLocation;
  std::vector<Bytes> setupLists;
  for (int g = 0; g < 9; g++) setupLists.push_back(List(g));

  Bytes image = UninstallerImage(setup, f);
  ASSERT_LT(image.size(), setup.size());
  ASSERT_TRUE(ReadFile(image));
  EXPECT_EQ(packageHeader.checksum, setupHeader.checksum);
  EXPECT_EQ(std::memcmp(&packageHeader, &setupHeader, sizeof packageHeader), 0);
  EXPECT_EQ(packageLocation.streamsOffset, setupLocation.streamsOffset);
  EXPECT_EQ(packageLocation.packageOffset, setupLocation.packageOffset);
  EXPECT_EQ(packageLocation.rawSizeFieldPos, setupLocation.rawSizeFieldPos);
  EXPECT_EQ(packageLocation.packageRawSize, static_cast<int32_t>(image.size()) - setupLocation.packageOffset);
  for (int g = 0; g < 9; g++) EXPECT_EQ(List(g), setupLists[g]);
}

TEST_F(PackageReaderTest, FailedCallsFailTheAttemptAndCloseTheFile) {
  SetupFixture f;
  Bytes file = f.Build();
  ASSERT_TRUE(ReadFile(file));
  // Reads: 1 the first 8192 bytes, 2 the header, 3 to 11 the nine lists.
  // SetFilePointer: 1 to the package, 2 the position of the streams.
  for (int n = 1; n <= 11; n++) {
    SCOPED_TRACE("read " + std::to_string(n));
    HostFaults().failRead = n;
    EXPECT_FALSE(ReadFile(file));
    HostFaults().shortRead = n;
    EXPECT_FALSE(ReadFile(file)) << "short";
  }
  for (int n = 1; n <= 2; n++) {
    SCOPED_TRACE("seek " + std::to_string(n));
    HostFaults().failSeek = n;
    EXPECT_FALSE(ReadFile(file));
  }
  HostFaults().failCreate = 1;
  EXPECT_FALSE(ReadFile(file));
  EXPECT_TRUE(ReadFile(file)) << "the next attempt reads again";
  ownPath = Text::FromCString("C:\\no such folder\\setup.exe");
  EXPECT_FALSE(ReadPackage());
}

TEST_F(PackageReaderTest, ReadingAgainReplacesEveryList) {
  SetupFixture first;
  ASSERT_TRUE(ReadFile(first.Build()));
  SetupFixture second;
  for (int g = 0; g < 9; g++) AddFixtureFile(second.groups[g], "NEW\\G" + std::to_string(g), 5, 6);
  ASSERT_TRUE(ReadFile(second.Build()));
  for (int g = 0; g < 9; g++) EXPECT_EQ(List(g), second.groups[g].list);
}

// Every form of name the package may not hold, in any part of the path, and the
// near misses it may. Code page 1250's letters (0x80 to 0xFF) are names like any.
TEST(FileNames, TheNamesAPackageMayHold) {
  std::string upperHalf;
  for (int b = 0x80; b <= 0xFF; b++) upperHalf += static_cast<char>(b);
  struct Case {
    std::string name;
    NameFault fault;
  } cases[] = {
      {"TOVAN.EXE", kNameSound},
      {"PRIKLADY\\HRA\\HRA.EXE", kNameSound},
      {"A/B", kNameSound},
      {"A\\B/C\\D.TXT", kNameSound},
      {"X\x83\\Y", kNameSound},  // one part "XソY" under code page 932, two under 1250
      {".PROFILE", kNameSound},
      {" LEADING BLANK", kNameSound},
      {"A..B\\..C", kNameSound},
      {"ČÁST\\ŠABLONA.TXT", kNameSound},
      {"DIR\\" + upperHalf, kNameSound},
      // empty parts, "." and "..", drives and streams
      {"", kNameEmptyPart},
      {"\\WINDOWS\\X", kNameEmptyPart},
      {"/etc/passwd", kNameEmptyPart},
      {"A\\\\B", kNameEmptyPart},
      {"A\\", kNameEmptyPart},
      {"A/", kNameEmptyPart},
      {"X\x83\\", kNameEmptyPart},  // every 0x5C byte ends a part here, whatever the code page
      {"A\\/B", kNameEmptyPart},
      {"..\\X", kNameDotPart},
      {"A\\..\\..\\X", kNameDotPart},
      {"A/../X", kNameDotPart},
      {"A\\..", kNameDotPart},
      {".\\X", kNameDotPart},
      {"A\\.\\X", kNameDotPart},
      {"C:\\X", kNameColon},
      {"C:X", kNameColon},
      {"FILE.TXT:STREAM", kNameColon},
      // control characters, NUL among them
      {std::string("DIR\\..\0X", 8), kNameControl},
      {std::string("A\0B", 3), kNameControl},
      {"A\x01" "B", kNameControl},
      {"TAB\tNAME", kNameControl},
      {"LINE\nBREAK\\X", kNameControl},
      {"A\x1F", kNameControl},
      // the characters Windows does not allow
      {"A<B", kNameReservedChar},
      {"A>B", kNameReservedChar},
      {"SAY \"HI\"", kNameReservedChar},
      {"A|B", kNameReservedChar},
      {"WHAT?\\X", kNameReservedChar},
      {"*.TXT", kNameReservedChar},
      // parts that Windows shortens: a trailing dot or blank
      {"README.", kNameTrailing},
      {"README ", kNameTrailing},
      {"DIR.\\X", kNameTrailing},
      {"DIR \\X", kNameTrailing},
      {"A\\...\\X", kNameTrailing},
      {"X.TXT. .", kNameTrailing},
      // device names, with or without an extension, in any case, in any part
      {"CON", kNameDevice},
      {"con", kNameDevice},
      {"Prn.txt", kNameDevice},
      {"AUX.H", kNameDevice},
      {"NUL.TAR.GZ", kNameDevice},
      {"COM1", kNameDevice},
      {"com9.log", kNameDevice},
      {"LPT1", kNameDevice},
      {"Lpt9.Prn", kNameDevice},
      {"DIR\\CON\\X.TXT", kNameDevice},
      {"NUL\\X", kNameDevice},
      {"CON .TXT", kNameDevice},
      {"COM\xB9", kNameDevice},        // COM superscript one in the Western code pages
      {"LPT\xB2.TXT", kNameDevice},    // LPT superscript two
      {"com\xB3", kNameDevice},        // COM superscript three
      // near misses
      {"CONSOLE", kNameSound},
      {"CON1", kNameSound},
      {"ACON.TXT", kNameSound},
      {"NULL.TXT", kNameSound},
      {"CO.N", kNameSound},
      {"COM0", kNameSound},
      {"LPT10", kNameSound},
      {"COM", kNameSound},
      {"COM\xB4", kNameSound},
      {"AUX_", kNameSound},
      {"X\\CONFIG.SYS", kNameSound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckPackageName(c.name.data(), static_cast<int32_t>(c.name.size())), c.fault) << c.name;
    EXPECT_EQ(IsSafeRelativeName(c.name.data(), static_cast<int32_t>(c.name.size())), c.fault == kNameSound)
        << c.name;
  }
}

TEST(FileNames, ListHoldsExactlyFileCountEntries) {
  FixtureGroup g;
  AddFixtureFile(g, "ONE", 1, 1);
  AddFixtureFile(g, "DIR\\TWO", 2, 2);
  const Bytes list = g.list;  // 12 + 16 bytes
  Bytes nameTooLong = list;
  nameTooLong[12 + 8] = 8;  // the second name would run one byte past the end
  struct Case {
    const char* what;
    Bytes bytes;
    uint32_t fileCount;
    bool sound;
  } cases[] = {
      {"exact", list, 2, true},
      {"empty", {}, 0, true},
      {"fewer entries than fileCount", list, 3, false},
      {"bytes behind the last entry", list, 1, false},
      {"fileCount 0 with bytes", list, 0, false},
      {"a name that runs past the end", nameTooLong, 2, false},
      {"an entry head cut short", Bytes(list.begin(), list.begin() + 12 + 8), 2, false},
      {"a huge fileCount", list, 0xFFFFFFFFu, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsSoundFileList(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), c.fileCount), c.sound) << c.what;
}

TEST_F(PackageReaderTest, ListsThatTheRunsCouldNotWalkSafelyAreRefused) {
  struct Case {
    const char* what;
    std::function<void(SetupFixture&)> change;
  } cases[] = {
      {"one entry fewer than fileCount", [](SetupFixture& f) { f.groups[3].fileCount++; }},
      {"a name that climbs out", [](SetupFixture& f) { AddFixtureFile(f.groups[6], "..\\..\\WINDOWS\\X.DLL", 1, 1); }},
      {"an absolute name", [](SetupFixture& f) { AddFixtureFile(f.groups[0], "C:\\AUTOEXEC.BAT", 1, 1); }},
      {"a device name", [](SetupFixture& f) { AddFixtureFile(f.groups[2], "ITEMS\\LPT1.ITM", 1, 1); }},
      {"a part that Windows would shorten", [](SetupFixture& f) { AddFixtureFile(f.groups[8], "SRC.\\A", 1, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetupFixture f;
    c.change(f);  // the stored checksum is that of the changed package
    EXPECT_FALSE(ReadFile(f.Build()));
    EXPECT_EQ(packageReadFailure, kReadListEntries);
  }
}

// ---- the read-error box and the retry loop

class ReadErrorTest : public PackageReaderTest {
 protected:
  void SetUp() override {
    PackageReaderTest::SetUp();
    mainWindow = HostCreateWindow("TovanSetupClass", "Setup");
  }
};

const char kCzechCaption[] = "Chyba čtení instalačních dat";
const char kEnglishCaption[] = "Error Reading Installation Data";

TEST_F(ReadErrorTest, TextsOfBothModesAndBothLanguages) {
  struct Case {
    int32_t czechFlag;
    int32_t uninstall;
    std::string text;
    const char* caption;
  } cases[] = {
      {0, 0,
       "Error reading installation data from file TOVAN250.EXE.\nIf installation CD-ROM was removed from the "
       "drive,\ninsert it back. Otherwise the installation file\nis maybe damaged.",
       kEnglishCaption},
      {1, 0,
       "Chyba čtení instalačních dat ze souboru TOVAN250.EXE.\nPokud byl instalační CD-ROM vyjmut z "
       "mechaniky,\nzasuňte jej, prosím, zpět. Jinak se zřejmě jedná\no poškozený instalační soubor.",
       kCzechCaption},
      {0, 1, "Error reading uninstallation data.\nFile UNINSTAL.EXE is damaged.", kEnglishCaption},
      {1, 1, "Chyba čtení odinstalačních dat.\nSoubor UNINSTAL.EXE je poškozen.", kCzechCaption},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    czech = c.czechFlag;
    uninstallMode = c.uninstall;
    HostMessageBoxes().clear();
    HostScriptMessageBoxes({IDRETRY, IDCANCEL});
    EXPECT_FALSE(ShowReadError(Text::FromCString("TOVAN250.EXE"))) << "Retry";
    EXPECT_TRUE(ShowReadError(Text::FromCString("TOVAN250.EXE"))) << "Cancel";
    ASSERT_EQ(HostMessageBoxes().size(), 2u);
    for (const HostMessageBox& box : HostMessageBoxes()) {
      EXPECT_EQ(box.text, c.text);
      EXPECT_EQ(box.caption, c.caption);
      EXPECT_EQ(box.style, static_cast<unsigned>(MB_ICONERROR | MB_RETRYCANCEL));
      EXPECT_EQ(box.owner, mainWindow);
    }
  }
}

std::vector<std::string> BoxTexts() {
  std::vector<std::string> texts;
  for (const HostMessageBox& box : HostMessageBoxes()) texts.push_back(box.text);
  return texts;
}

std::string InstallText(const char* file) {
  return std::string("Error reading installation data from file ") + file +
         ".\nIf installation CD-ROM was removed from the drive,\ninsert it back. Otherwise the installation "
         "file\nis maybe damaged.";
}

TEST_F(ReadErrorTest, LoadPackageAsksTwiceBeforeEachNewAttempt) {
  SetupFixture f;
  const std::string path = WriteTestFile("setup.exe", f.Build());
  const std::string first = InstallText("TOVAN250.EXE");
  const std::string second = InstallText("SETUP.EXE");
  struct Case {
    const char* what;
    int failCreate;  // the first attempt cannot open the file
    int failRead;    // the next attempt fails on its first read
    std::vector<int> answers;
    bool loaded;
    std::vector<std::string> boxes;
  } cases[] = {
      {"read at once", 0, 0, {}, true, {}},
      {"Cancel on the first box", 1, 0, {IDCANCEL}, false, {first}},
      {"Retry, then Cancel", 1, 0, {IDRETRY, IDCANCEL}, false, {first, second}},
      // Had the first Retry read again, this would have succeeded after one box.
      {"Retry on both boxes, then read", 1, 0, {IDRETRY, IDRETRY}, true, {first, second}},
      {"two failed attempts, then read", 1, 1, {IDRETRY, IDRETRY, IDRETRY, IDRETRY}, true,
       {first, second, first, second}},
      {"Cancel on the second box of the second round", 1, 1, {IDRETRY, IDRETRY, IDRETRY, IDCANCEL}, false,
       {first, second, first, second}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ownPath = Text::FromCString(path.c_str());
    HostMessageBoxes().clear();
    HostScriptMessageBoxes(c.answers);
    HostFaults().failCreate = c.failCreate;
    HostFaults().failRead = c.failRead;
    EXPECT_EQ(LoadPackage(), c.loaded);
    EXPECT_EQ(BoxTexts(), c.boxes);
    EXPECT_EQ(HostOpenFileCount(), 0);
  }
}

TEST_F(ReadErrorTest, UninstallerShowsTheFixedTextInBothBoxes) {
  uninstallMode = 1;
  czech = 1;
  ownPath = Text::FromCString("C:\\missing\\Uninstal.exe");
  HostScriptMessageBoxes({IDRETRY, IDRETRY, IDRETRY, IDCANCEL});
  EXPECT_FALSE(LoadPackage());
  const std::string fixed = "Chyba čtení odinstalačních dat.\nSoubor UNINSTAL.EXE je poškozen.";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>(4, fixed));
}

}  // namespace
