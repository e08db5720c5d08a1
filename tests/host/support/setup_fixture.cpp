#include "tests/host/support/setup_fixture.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

uint32_t ChecksumOver(uint32_t sum, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; i++) {
    sum += p[i];
    sum = (sum << 1) | (sum >> 31);
  }
  return sum;
}

namespace {

void PutBytes(std::vector<uint8_t>& bytes, size_t pos, const void* data, size_t n) {
  if (n == 0) return;
  if (bytes.size() < pos + n) bytes.resize(pos + n);
  std::memcpy(bytes.data() + pos, data, n);
}

std::vector<uint8_t> HeaderBytes(const SetupFixture& f, uint32_t checksum) {
  std::vector<uint8_t> h(160);
  std::memcpy(h.data(), f.magic.data(), 4);
  PutLe32(h, 4, checksum);
  PutLe32(h, 8, static_cast<uint32_t>(f.buildTime));
  PutLe32(h, 12, static_cast<uint32_t>(f.buildTime >> 32));
  for (int g = 0; g < 9; g++) {
    PutLe32(h, 16 + 16 * g, f.groups[g].fileCount);
    PutLe32(h, 20 + 16 * g, f.groups[g].sizeKB);
    PutLe32(h, 24 + 16 * g, static_cast<uint32_t>(f.groups[g].list.size()));
    PutLe32(h, 28 + 16 * g, static_cast<uint32_t>(f.groups[g].stream.size()));
  }
  return h;
}

}  // namespace

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t pos) {
  return bytes[pos] | (bytes[pos + 1] << 8) | (bytes[pos + 2] << 16) | (static_cast<uint32_t>(bytes[pos + 3]) << 24);
}

void PutLe16(std::vector<uint8_t>& bytes, size_t pos, uint16_t value) {
  uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  PutBytes(bytes, pos, b, 2);
}

void PutLe32(std::vector<uint8_t>& bytes, size_t pos, uint32_t value) {
  uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                  static_cast<uint8_t>(value >> 24)};
  PutBytes(bytes, pos, b, 4);
}

void AddFixtureFile(FixtureGroup& group, const std::string& name, uint32_t size, uint32_t checksum) {
  std::vector<uint8_t> entry(9);
  PutLe32(entry, 0, size);
  PutLe32(entry, 4, checksum);
  entry[8] = static_cast<uint8_t>(name.size());
  entry.insert(entry.end(), name.begin(), name.end());
  group.list.insert(group.list.end(), entry.begin(), entry.end());
  group.fileCount++;
  group.sizeKB += 16 * ((size + 16383) / 16384);
}

std::array<uint8_t, 8> SectionName(const std::string& name) {
  std::array<uint8_t, 8> field{};
  std::memcpy(field.data(), name.data(), name.size() < 8 ? name.size() : 8);
  return field;
}

SetupFixture::SetupFixture() {
  FixtureSection text;
  text.name = SectionName(".text");
  text.virtualSize = 0x1000;
  text.virtualAddress = 0x1000;
  text.rawSize = 0x1000;
  text.rawPointer = 0x1000;
  FixtureSection package;
  package.name = SectionName(".setupd");
  package.virtualAddress = 0x3000;
  sections = {text, package};
  for (int g = 0; g < 9; g++) {
    for (int i = 0; i <= g % 3; i++) {
      std::string name = "GROUP" + std::to_string(g) + "\\FILE" + std::to_string(i) + ".DAT";
      AddFixtureFile(groups[g], name, 1000u * (g + 1) + i, 0x1000u * g + i);
    }
    groups[g].stream = {0x1B, 0x58, 0x43, 0x44, 0x00, 0x00, static_cast<uint8_t>(g), 0xFF};
  }
}

uint32_t SetupFixture::Checksum() const {
  std::vector<uint8_t> h = HeaderBytes(*this, 0);
  uint32_t sum = ChecksumOver(0, h.data() + 8, 152);
  for (const FixtureGroup& g : groups) sum = ChecksumOver(sum, g.list.data(), g.list.size());
  return sum;
}

std::vector<uint8_t> SetupFixture::Build() {
  std::vector<uint8_t> file(1024);
  file[0] = 'M';
  file[1] = 'Z';
  PutLe32(file, 60, static_cast<uint32_t>(peOffset));
  size_t pe = static_cast<uint32_t>(peOffset);
  const uint8_t signature[4] = {'P', 'E', 0, 0};
  PutBytes(file, pe, signature, 4);
  PutLe16(file, pe + 4, 0x14C);
  PutLe16(file, pe + 6, static_cast<uint16_t>(sectionCount < 0 ? sections.size() : sectionCount));
  PutLe16(file, pe + 20, optionalSize);
  PutLe16(file, pe + 22, 0x010F);
  PutLe16(file, pe + 24, 0x010B);
  PutLe32(file, pe + 80, imageSize);
  PutLe16(file, pe + 92, 2);
  PutLe32(file, pe + 116, 16);  // NumberOfRvaAndSizes

  uint32_t packageLength = 160;
  for (const FixtureGroup& g : groups) packageLength += static_cast<uint32_t>(g.list.size() + g.stream.size());
  if (!keepPackageSizes && packageSection >= 0 && packageSection < static_cast<int>(sections.size())) {
    FixtureSection& s = sections[packageSection];
    s.rawPointer = packageOffset;
    s.virtualSize = packageLength;
    s.rawSize = (packageLength + 511) & ~511u;
  }
  sectionTablePos = static_cast<uint32_t>(pe + 24 + optionalSize);
  for (size_t i = 0; i < sections.size(); i++) {
    size_t at = sectionTablePos + 40 * i;
    PutBytes(file, at, sections[i].name.data(), 8);
    PutLe32(file, at + 8, sections[i].virtualSize);
    PutLe32(file, at + 12, sections[i].virtualAddress);
    PutLe32(file, at + 16, sections[i].rawSize);
    PutLe32(file, at + 20, sections[i].rawPointer);
    PutLe32(file, at + 36, 0x42000040);
  }

  headerPos = packageOffset;
  std::vector<uint8_t> header = HeaderBytes(*this, storeChecksum ? Checksum() : storedChecksum);
  PutBytes(file, headerPos, header.data(), header.size());
  listsPos = headerPos + 160;
  uint32_t at = listsPos;
  for (const FixtureGroup& g : groups) {
    PutBytes(file, at, g.list.data(), g.list.size());
    at += static_cast<uint32_t>(g.list.size());
  }
  streamsPos = at;
  for (const FixtureGroup& g : groups) {
    PutBytes(file, at, g.stream.data(), g.stream.size());
    at += static_cast<uint32_t>(g.stream.size());
  }
  if (!certificate.empty()) {
    at = (at + 7) & ~7u;
    PutBytes(file, at, certificate.data(), certificate.size());
    PutLe32(file, pe + 152, at);  // the security directory holds a file offset
    PutLe32(file, pe + 156, static_cast<uint32_t>(certificate.size()));
  }
  if (file.size() < minimumFileSize) file.resize(minimumFileSize);
  fileLength = static_cast<uint32_t>(file.size());
  return file;
}

std::vector<uint8_t> UninstallerImage(const std::vector<uint8_t>& setupFile, const SetupFixture& fixture) {
  uint32_t n = (fixture.streamsPos + 511) & ~511u;
  std::vector<uint8_t> image(setupFile.begin(), setupFile.begin() + n);
  const FixtureSection& s = fixture.sections[fixture.packageSection];
  size_t header = fixture.sectionTablePos + 40 * fixture.packageSection;
  uint32_t pe = static_cast<uint32_t>(fixture.peOffset);
  PutLe32(image, header + 16, (n - s.rawPointer + 511) & ~511u);
  PutLe32(image, pe + 80, (n - s.rawPointer + s.virtualAddress + 8191) & ~8191u);
  PutLe32(image, header + 8, n - s.rawPointer);
  PutLe16(image, pe + 92, 2);
  // A certificate table behind the image's end is not named by the copy.
  uint32_t certificateAt = Le32(image, pe + 152);
  if (certificateAt >= n) {
    PutLe32(image, pe + 152, 0);
    PutLe32(image, pe + 156, 0);
  }
  return image;
}

namespace {
// One folder per test process, removed when the process ends.
struct TestFolder {
  std::string path;
  ~TestFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};
TestFolder testFolder;
}  // namespace

std::string WriteTestFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (testFolder.path.empty()) {
    testFolder.path =
        (std::filesystem::temp_directory_path() / ("package_tests." + std::to_string(getpid()))).string();
    std::filesystem::create_directories(testFolder.path);
  }
  std::string path = testFolder.path + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}
