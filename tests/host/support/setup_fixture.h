// Host tests: a minimal setup program file - a PE file whose ".setupd" section
// holds a package header, nine file lists and nine streams - with a knob for every
// field that the package reader looks at.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FixtureGroup {
  std::vector<uint8_t> list;  // raw file list
  uint32_t fileCount = 0;
  uint32_t sizeKB = 0;
  std::vector<uint8_t> stream;
};

// Appends one entry (size, checksum, name) to the group's list and counts it.
void AddFixtureFile(FixtureGroup& group, const std::string& name, uint32_t size, uint32_t checksum);

struct FixtureSection {
  std::array<uint8_t, 8> name{};
  uint32_t virtualSize = 0;
  uint32_t virtualAddress = 0;
  uint32_t rawSize = 0;
  uint32_t rawPointer = 0;
};
std::array<uint8_t, 8> SectionName(const std::string& name);  // zero-padded

struct SetupFixture {
  int32_t peOffset = 0x80;
  uint16_t optionalSize = 224;
  int sectionCount = -1;  // NumberOfSections as stored; -1: the number of sections below
  // The package section is sections[packageSection]; the build sets its raw pointer to
  // packageOffset and its sizes to the package's, unless keepPackageSizes is set.
  std::vector<FixtureSection> sections;
  int packageSection = 1;
  bool keepPackageSizes = false;
  uint32_t packageOffset = 0x2000;
  uint32_t imageSize = 0x5000;

  std::array<uint8_t, 4> magic{{'S', 'E', 'T', 0x09}};
  uint64_t buildTime = 0x01C0FFEE12345678ull;
  FixtureGroup groups[9];
  bool storeChecksum = true;  // else storedChecksum is written as it is
  uint32_t storedChecksum = 0;
  size_t minimumFileSize = 8192;  // the file is padded with zeros up to this
  // Bytes of a certificate table appended behind the streams (8-byte aligned) and
  // named by the security data directory, as signing a program does; empty: none.
  std::vector<uint8_t> certificate;

  SetupFixture();  // sections ".text" and ".setupd", a few files in every group

  // The whole file. Records where the package pieces landed.
  std::vector<uint8_t> Build();
  uint32_t Checksum() const;  // over header bytes 8-159 and the lists, as the build stores it

  // Set by Build():
  uint32_t headerPos = 0;   // file position of the package header
  uint32_t listsPos = 0;    // of group 0's list
  uint32_t streamsPos = 0;  // of group 0's stream (behind the ninth list)
  uint32_t fileLength = 0;
  uint32_t sectionTablePos = 0;
};

// The uninstaller image of a built setup file: its first N bytes (streamsPos rounded
// up to 512) with the ".setupd" sizes, SizeOfImage and Subsystem patched.
std::vector<uint8_t> UninstallerImage(const std::vector<uint8_t>& setupFile, const SetupFixture& fixture);

// The package checksum, byte by byte as the rule is written.
uint32_t ChecksumOver(uint32_t sum, const uint8_t* p, size_t n);

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t pos);
void PutLe16(std::vector<uint8_t>& bytes, size_t pos, uint16_t value);
void PutLe32(std::vector<uint8_t>& bytes, size_t pos, uint32_t value);

// A file in a fresh folder of this test process; returns its path.
std::string WriteTestFile(const std::string& name, const std::vector<uint8_t>& bytes);
