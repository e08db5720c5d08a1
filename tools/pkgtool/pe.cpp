#include "tools/pkgtool/pe.h"

#include <string.h>

#include <algorithm>

#include "tools/pkgtool/bytes.h"
#include "tools/pkgtool/errors.h"

namespace {

constexpr uint32_t kHeadSize = 8192;  // the package reader looks at this much of the file
constexpr uint8_t kSectionName[8] = {'.', 's', 'e', 't', 'u', 'p', 'd', 0};
constexpr uint32_t kSectionCharacteristics = 0x42000040;  // initialised data, discardable, readable

bool PowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }
uint64_t AlignUp(uint64_t v, uint32_t a) { return (v + a - 1) / a * a; }

}  // namespace

StubLayout PlanSection(const std::vector<uint8_t>& stub) {
  const uint64_t size = stub.size();
  if (size < 64 || stub[0] != 'M' || stub[1] != 'Z') Fail("stub is not a PE file (no MZ signature)");
  int32_t peOffset = static_cast<int32_t>(Get32(stub, 60));
  if (peOffset < 96 || peOffset >= 4096) Fail("stub's PE header position must be from 96 to 4095");
  uint32_t pe = static_cast<uint32_t>(peOffset);
  if (pe + 248 > size || memcmp(&stub[pe], "PE\0\0", 4) != 0) Fail("stub is not a PE file (no PE signature)");
  uint32_t sections = Get16(stub, pe + 6);
  uint32_t optionalSize = Get16(stub, pe + 20);
  uint32_t opt = pe + 24;
  uint16_t magic = Get16(stub, opt);
  if ((magic != 0x10B && magic != 0x20B) || optionalSize < 96 || optionalSize > 10000)
    Fail("stub's optional header is not one of a PE image");
  if (sections < 1 || sections >= 1000) Fail("stub must have from 1 to 999 sections");
  StubLayout layout;
  layout.sectionCountPos = pe + 6;
  layout.imageSizePos = opt + 56;
  layout.sectionAlignment = Get32(stub, opt + 32);
  uint32_t fileAlignment = Get32(stub, opt + 36);
  uint32_t headersSize = Get32(stub, opt + 60);
  if (!PowerOfTwo(layout.sectionAlignment) || !PowerOfTwo(fileAlignment))
    Fail("stub's section or file alignment is not a power of two");
  layout.rawAlignment = std::max<uint32_t>(512, fileAlignment);

  uint32_t table = opt + optionalSize;
  uint64_t tableEnd = table + 40ull * sections;
  if (tableEnd > size) Fail("stub's section table runs past the end of the file");
  uint64_t firstRaw = size;
  uint64_t imageEnd = 0;
  for (uint32_t i = 0; i < sections; i++) {
    uint32_t h = table + 40 * i;
    if (memcmp(&stub[h], kSectionName, 8) == 0) Fail("stub already has a .setupd section");
    uint32_t virtualSize = Get32(stub, h + 8), virtualAddress = Get32(stub, h + 12);
    uint32_t rawSize = Get32(stub, h + 16), rawPos = Get32(stub, h + 20);
    if (rawSize != 0) {
      if (uint64_t{rawPos} + rawSize > size) Fail("stub's section data runs past the end of the file");
      firstRaw = std::min<uint64_t>(firstRaw, rawPos);
    }
    imageEnd = std::max<uint64_t>(imageEnd, uint64_t{virtualAddress} + std::max(virtualSize, rawSize));
  }
  uint64_t newEnd = tableEnd + 40;
  bool room = newEnd <= kHeadSize && newEnd <= headersSize && newEnd <= firstRaw;
  for (uint64_t p = tableEnd; room && p < newEnd; p++) room = stub[p] == 0;
  if (!room) Fail("stub's headers have no room for one more section header");
  layout.newHeaderPos = static_cast<uint32_t>(tableEnd);
  layout.virtualAddress =
      static_cast<uint32_t>(AlignUp(std::max<uint64_t>(imageEnd, headersSize), layout.sectionAlignment));

  // The package follows the stub's last byte. The reader needs 8192 bytes from
  // the start of the file; the section's data is at least 512 bytes long, so
  // starting it no earlier than 8192 - 512 makes every setup file long enough.
  layout.packageOffset = static_cast<uint32_t>(AlignUp(std::max<uint64_t>(size, kHeadSize - 512), fileAlignment));
  return layout;
}

uint32_t SectionRawSize(const StubLayout& layout, uint32_t packageLength) {
  return static_cast<uint32_t>(AlignUp(packageLength, layout.rawAlignment));
}

void AddSection(std::vector<uint8_t>& stub, const StubLayout& layout, uint32_t packageLength) {
  uint32_t h = layout.newHeaderPos;
  memset(&stub[h], 0, 40);
  memcpy(&stub[h], kSectionName, 8);
  Put32(stub, h + 8, packageLength);
  Put32(stub, h + 12, layout.virtualAddress);
  Put32(stub, h + 16, SectionRawSize(layout, packageLength));
  Put32(stub, h + 20, layout.packageOffset);
  Put32(stub, h + 36, kSectionCharacteristics);
  Put16(stub, layout.sectionCountPos, static_cast<uint16_t>(Get16(stub, layout.sectionCountPos) + 1));
  Put32(stub, layout.imageSizePos,
        static_cast<uint32_t>(AlignUp(uint64_t{layout.virtualAddress} + packageLength, layout.sectionAlignment)));
}
