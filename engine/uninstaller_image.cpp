#include "engine/uninstaller_image.h"

#include "core/appstate.h"
#include "engine/install.h"
#include "package/decoder.h"
#include "package/package.h"

namespace {

void Store32(uint8_t* chunk, uint32_t chunkLength, int32_t position, uint32_t value) {
  // The reader found the fields in the first 8192 bytes; an image shorter than
  // that leaves a field beyond its end alone.
  if (position < 0 || static_cast<uint32_t>(position) + 4 > chunkLength) return;
  for (int i = 0; i < 4; i++) chunk[position + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Store16(uint8_t* chunk, uint32_t chunkLength, int32_t position, uint16_t value) {
  if (position < 0 || static_cast<uint32_t>(position) + 2 > chunkLength) return;
  chunk[position] = static_cast<uint8_t>(value);
  chunk[position + 1] = static_cast<uint8_t>(value >> 8);
}

bool WriteAll(HANDLE file, const uint8_t* bytes, uint32_t count) {
  DWORD written = 0;
  return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

// A signed setup program names its certificate table (file offset and size, the
// fifth data directory) behind the streams. The image ends before it, so the copy
// would name bytes it does not have and signature tools call it malformed; the
// entry is cleared there. Only a PE32 optional header with that directory counts.
void ClearCertificateEntry(uint8_t* chunk, uint32_t chunkLength, uint32_t imageLength) {
  int32_t optional = packageLocation.subsystemFieldPos - 68;
  int32_t entry = optional + 128;
  if (optional < 0 || static_cast<uint32_t>(entry) + 8 > chunkLength) return;
  if (ReadLE16(chunk + optional) != 0x10B || ReadLE32(chunk + optional + 92) < 5) return;
  uint32_t offset = ReadLE32(chunk + entry);
  uint32_t size = ReadLE32(chunk + entry + 4);
  if (offset == 0 && size == 0) return;
  if (offset < imageLength && size <= imageLength - offset) return;
  Store32(chunk, chunkLength, entry, 0);
  Store32(chunk, chunkLength, entry + 4, 0);
}

// Copies the image into file; false when a read or write breaks off.
bool CopyImage(HANDLE setupFile, uint8_t* buffer, HANDLE file) {
  const PackageLocation& at = packageLocation;
  uint32_t length = (static_cast<uint32_t>(at.streamsOffset) + 511) & ~511u;
  uint32_t sectionLength = length - static_cast<uint32_t>(at.packageOffset);

  uint32_t done = 0;
  while (done < length) {
    uint32_t chunk = length - done < kImageChunk ? length - done : kImageChunk;
    if (!ReadFileAt(setupFile, static_cast<int32_t>(done), static_cast<int32_t>(chunk), buffer)) return false;
    if (done == 0) {
      Store32(buffer, chunk, at.rawSizeFieldPos, (sectionLength + 511) & ~511u);
      Store32(buffer, chunk, at.imageSizeFieldPos,
              (sectionLength + static_cast<uint32_t>(at.packageVirtualAddress) + 8191) & ~8191u);
      Store32(buffer, chunk, at.virtualSizeFieldPos, sectionLength);
      Store16(buffer, chunk, at.subsystemFieldPos, 2);  // Windows GUI
      ClearCertificateEntry(buffer, chunk, length);
    }
    if (!WriteAll(file, buffer, chunk)) return false;
    done += chunk;
  }
  return true;
}

}  // namespace

void StampBuildTime(HANDLE file) {
  FILETIME utc;
  LocalFileTimeToFileTime(&packageHeader.buildTime, &utc);
  SetFileTime(file, nullptr, nullptr, &utc);
}

void WriteUninstallerImage(HANDLE setupFile, uint8_t* buffer, const Text& prefix) {
  CreateFolderPath(destFolder);
  Text path = prefix + "Uninstal.exe";
  SetFileAttributesA(path.Data(), FILE_ATTRIBUTE_NORMAL);  // an earlier read-only copy
  HANDLE file = CreateFileA(path.Data(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  bool copied = CopyImage(setupFile, buffer, file);
  StampBuildTime(file);
  CloseHandle(file);
  if (!copied) DeleteFileA(path.Data());
}
