// The package reader: finds ".setupd" in the program's own file, reads the header
// and the nine file lists, checks them and the package checksum.
#include "package/package.h"

#include "core/appstate.h"
#include "core/boxes.h"
#include "core/buffers.h"
#include "core/memory.h"

PackageHeader packageHeader;
PackageLocation packageLocation;
int32_t packageReadFailure;

namespace {

const char kSectionName[8] = ".setupd";  // with its terminating zero
const uint8_t kMagic[4] = {'S', 'E', 'T', 0x09};

// Byte by byte up to and including the wanted name's terminating zero; a wanted
// name of eight bytes must match all eight.
bool SectionNameMatches(const uint8_t* field) {
  for (int i = 0; i < 8; i++) {
    if (field[i] != static_cast<uint8_t>(kSectionName[i])) return false;
    if (kSectionName[i] == 0) return true;
  }
  return true;
}

bool Refuse(PackageReadFailure failure) {
  packageReadFailure = failure;
  return false;
}

bool ReadExact(HANDLE file, void* destination, DWORD count) {
  DWORD done = 0;
  return ReadFile(file, destination, count, &done, nullptr) && done == count;
}

// Checks the executable headers in head (the first 8192 bytes of the file), finds
// the ".setupd" section header and records where the package and the header
// fields that the uninstaller image patches lie.
bool FindPackageSection(const ByteBuffer& head) {
  const uint8_t* file = head.start;
  if (!head.InRange(file, 64) || file[0] != 'M' || file[1] != 'Z') return Refuse(kReadDosSignature);

  int32_t peOffset = static_cast<int32_t>(ReadLE32(file + 60));
  if (peOffset < 96 || peOffset >= 4096) return Refuse(kReadPeOffset);
  const uint8_t* pe = file + peOffset;
  if (!head.InRange(pe, 248) || pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0)
    return Refuse(kReadPeSignature);

  int32_t sectionCount = ReadLE16(pe + 6);
  int32_t optionalSize = ReadLE16(pe + 20);
  if (sectionCount < 1 || sectionCount > 1000 || optionalSize < 50 || optionalSize > 10000)
    return Refuse(kReadSectionCounts);
  int32_t tableOffset = peOffset + 24 + optionalSize;
  if (!head.InRange(file + tableOffset, 40 * sectionCount)) return Refuse(kReadSectionTable);

  for (int32_t i = 0; i < sectionCount; i++) {
    int32_t headerPos = tableOffset + 40 * i;
    const uint8_t* section = file + headerPos;
    if (!SectionNameMatches(section)) continue;
    packageLocation.packageOffset = static_cast<int32_t>(ReadLE32(section + 20));
    packageLocation.packageRawSize = static_cast<int32_t>(ReadLE32(section + 16));
    packageLocation.packageVirtualAddress = static_cast<int32_t>(ReadLE32(section + 12));
    packageLocation.rawSizeFieldPos = headerPos + 16;
    packageLocation.virtualSizeFieldPos = headerPos + 8;
    packageLocation.imageSizeFieldPos = peOffset + 80;
    packageLocation.subsystemFieldPos = peOffset + 92;
    return true;
  }
  return Refuse(kReadNoSection);
}

bool LocatePackage(HANDLE file) {
  ByteBuffer head;
  head.start = static_cast<uint8_t*>(MemAlloc(kExeHeadSize));
  head.size = kExeHeadSize;
  head.end = head.start + kExeHeadSize;
  packageReadFailure = kReadHead;
  bool found = ReadExact(file, head.start, kExeHeadSize) && FindPackageSection(head);
  MemFree(head.start);
  return found;
}

// Everything after opening the file; the caller closes it.
bool ReadOpenPackage(HANDLE file) {
  if (!LocatePackage(file)) return false;
  if (packageLocation.packageRawSize < 10) return Refuse(kReadRawSize);

  if (SetFilePointer(file, packageLocation.packageOffset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    return Refuse(kReadHeader);
  if (!ReadExact(file, &packageHeader, kPackageHeaderSize)) return Refuse(kReadHeader);
  for (int i = 0; i < 4; i++)
    if (packageHeader.magic[i] != kMagic[i]) return Refuse(kReadMagic);

  const uint8_t* header = reinterpret_cast<const uint8_t*>(&packageHeader);
  uint32_t sum = ChecksumBytes(0, header + 8, kPackageHeaderSize - 8);

  for (int g = 0; g < kGroupCount; g++) {
    ByteBuffer& list = currentGroups[g].fileList;
    MemFree(list.start);
    list.Clear();
    const GroupRecord& group = packageHeader.groups[g];
    int32_t length = static_cast<int32_t>(group.listLength);
    list.start = static_cast<uint8_t*>(MemAlloc(length));
    list.size = length;
    list.end = list.start + length;
    if (length != 0 && !ReadExact(file, list.start, length)) return Refuse(kReadList);
    // The runs walk each list fileCount times and join every name to the
    // destination folder: a list must hold exactly that many safe entries.
    if (!IsSoundFileList(list.start, group.listLength, group.fileCount)) return Refuse(kReadListEntries);
    sum = ChecksumBytes(sum, list.start, length);
  }

  DWORD position = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
  if (position == INVALID_SET_FILE_POINTER) return Refuse(kReadPosition);
  packageLocation.streamsOffset = static_cast<int32_t>(position);
  if (sum != packageHeader.checksum) return Refuse(kReadChecksum);
  packageReadFailure = kReadOk;
  return true;
}

}  // namespace

bool IsSoundFileList(const uint8_t* list, uint32_t length, uint32_t fileCount, uint32_t* stop) {
  uint32_t pos = 0;
  bool sound = true;
  for (uint32_t i = 0; i < fileCount; i++) {
    if (length - pos < kFileEntryHeadSize) {
      sound = false;
      break;
    }
    uint32_t nameLength = list[pos + 8];
    if (length - pos - kFileEntryHeadSize < nameLength ||
        !IsSafeRelativeName(reinterpret_cast<const char*>(list + pos + kFileEntryHeadSize),
                            static_cast<int32_t>(nameLength))) {
      sound = false;
      break;
    }
    pos += kFileEntryHeadSize + nameLength;
  }
  if (stop) *stop = pos;
  return sound && pos == length;
}

bool ReadPackage() {
  HANDLE file = CreateFileA(ownPath.Data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Refuse(kReadOpen);
  bool ok = ReadOpenPackage(file);
  CloseHandle(file);
  return ok;
}

bool LoadPackage() {
  for (int32_t failed = 1;; failed++) {
    if (ReadPackage()) return true;
    DWORD error = GetLastError();
    if (ShowReadError(Text::FromCString("TOVAN250.EXE"), failed, error)) return false;
    if (ShowReadError(Text::FromCString("SETUP.EXE"), kSameRead, error)) return false;
  }
}

bool ShowReadError(const Text& fileName, int32_t failedReads, DWORD systemError) {
  Text text;
  if (uninstallMode) {
    text = Text::FromCString(ChooseCString("Chyba čtení odinstalačních dat.\nSoubor UNINSTAL.EXE je poškozen.",
                                           "Error reading uninstallation data.\nFile UNINSTAL.EXE is damaged."));
  } else {
    text = ChooseCString("Chyba čtení instalačních dat ze souboru ", "Error reading installation data from file ") +
           fileName +
           ChooseCString(".\nPokud byl instalační CD-ROM vyjmut z mechaniky,\nzasuňte jej, prosím, zpět. "
                         "Jinak se zřejmě jedná\no poškozený instalační soubor.",
                         ".\nIf installation CD-ROM was removed from the drive,\ninsert it back. Otherwise the "
                         "installation file\nis maybe damaged.");
  }
  const char* caption = ChooseCString("Chyba čtení instalačních dat", "Error Reading Installation Data");
  return !AskRetryRead(text.Data(), caption, ownPath.Data(), systemError, failedReads);
}
