#include "tools/pkgtool/package_access.h"

#include <limits.h>
#include <stdlib.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/appstate.h"
#include "core/memory.h"
#include "core/platform.h"
#include "hostwin/host_control.h"
#include "tools/pkgtool/errors.h"
#include "tools/pkgtool/names.h"

namespace {

// The setup program's memory manager and global texts, made once.
void StartProgramState() {
  static bool started = false;
  if (started) return;
  if (!MemInit()) Fail("cannot start the setup program's memory manager");
  ConstructGlobalTexts();
  started = true;
}

// A listed name in UTF-8 on one line: control characters as \xNN.
std::string ShownName(const FileEntry& entry) {
  std::string shown;
  for (char c : Cp1250ToUtf8(std::string(entry.name, entry.nameLength))) {
    if (static_cast<unsigned char>(c) >= 32) {
      shown += c;
      continue;
    }
    char escaped[8];
    snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
    shown += escaped;
  }
  return shown;
}

// The list that the reader refused (it stops at the first; the lists before it
// are sound): which group, and the entry that is cut short or has an unsafe name.
std::string ListRefusal() {
  for (int g = 0; g < kGroupCount; g++) {
    const ByteBuffer& list = currentGroups[g].fileList;
    uint32_t length = static_cast<uint32_t>(list.size);
    uint32_t stop = 0;
    if (IsSoundFileList(list.start, length, packageHeader.groups[g].fileCount, &stop)) continue;
    std::string where = "group " + std::to_string(g) + ": ";
    if (length - stop >= kFileEntryHeadSize && length - stop - kFileEntryHeadSize >= list.start[stop + 8]) {
      FileEntry entry;
      TakeFileEntry(list.start + stop, &entry);
      NameFault fault = CheckPackageName(entry.name, entry.nameLength);
      if (fault != kNameSound)
        return where + "the listed name \"" + ShownName(entry) + "\": " + NameFaultText(fault);
    }
    return where + "the file list does not hold exactly its fileCount entries";
  }
  return "a file list does not hold exactly its fileCount entries with sound names";
}

// The reader's test that refused the file, in words.
std::string ReaderRefusal() {
  switch (packageReadFailure) {
    case kReadOpen: return "the file cannot be opened";
    case kReadHead: return "the file is shorter than 8192 bytes";
    case kReadDosSignature: return "no MZ signature";
    case kReadPeOffset: return "the PE header position is not from 96 to 4095";
    case kReadPeSignature: return "no PE signature";
    case kReadSectionCounts: return "NumberOfSections or SizeOfOptionalHeader out of range";
    case kReadSectionTable: return "the section table reaches beyond the first 8192 bytes";
    case kReadNoSection: return "no .setupd section";
    case kReadRawSize: return "the .setupd section's SizeOfRawData is below 10";
    case kReadHeader: return "the package header cannot be read";
    case kReadMagic: return "the package header does not begin with SET and a tab";
    case kReadList: return "a file list runs past the end of the file";
    case kReadListEntries: return ListRefusal();
    case kReadPosition: return "the position behind the file lists cannot be read";
    case kReadChecksum: return "the package checksum does not match";
    default: return "unknown reason";
  }
}

}  // namespace

ReadResult ReadThroughReader(const std::string& path) {
  StartProgramState();
  ReadResult r;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) Fail(path + ": no such file");
  char full[PATH_MAX];
  if (!realpath(path.c_str(), full)) Fail(path + ": no such file");
  r.path = path;
  r.fileSize = static_cast<uint64_t>(st.st_size);
  if (!ownPath.SetCString(full)) Fail("out of memory");
  bool read;
  try {
    read = ReadPackage();
  } catch (const HostExit&) {
    // The memory manager's out-of-memory exit (a list length beyond what it
    // gives) has destroyed its heap: nothing that frees memory may run now.
    fprintf(stderr, "pkgtool: %s: the setup program's reader refuses it: it ends the program with its "
            "out-of-memory box (a file list of 2 GB or more)\n", path.c_str());
    fflush(stderr);
    _exit(1);
  }
  if (!read) Fail(path + ": the setup program's reader refuses it: " + ReaderRefusal());
  r.header = packageHeader;
  r.location = packageLocation;
  uint64_t streamPos = static_cast<uint32_t>(packageLocation.streamsOffset);
  for (int g = 0; g < kGroupCount; g++) {
    const ByteBuffer& list = currentGroups[g].fileList;
    const uint8_t* p = list.start;
    for (uint32_t i = 0; i < packageHeader.groups[g].fileCount; i++) {
      FileEntry e;
      p = TakeFileEntry(p, &e);
      r.files[g].push_back(ListedFile{e.size, e.checksum, std::string(e.name, e.nameLength)});
    }
    r.streamOffset[g] = streamPos;
    streamPos += packageHeader.groups[g].streamLength;
  }
  r.streamsEnd = streamPos;
  return r;
}

GroupUnpacker::GroupUnpacker(const ReadResult& package)
    : package_(package), in_(kInBufSize), out_(kOutBufSize) {
  char full[PATH_MAX];
  if (!realpath(package.path.c_str(), full)) Fail(package.path + ": no such file");
  HANDLE file = CreateFileA(full, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail(package.path + ": cannot open");
  file_ = file;
  if (package.streamsEnd > package.fileSize)
    Fail(package.path + ": the streams end at " + std::to_string(package.streamsEnd) + ", behind the file's end at " +
         std::to_string(package.fileSize) + " (an uninstaller holds no streams)");
  decoder_.inBuf = in_.data();
  decoder_.outBuf = out_.data();
  decoder_.read = ReadFileAt;
  decoder_.readContext = file_;
}

GroupUnpacker::~GroupUnpacker() { CloseHandle(static_cast<HANDLE>(file_)); }

void GroupUnpacker::Begin(int group) {
  group_ = group;
  uint32_t length = package_.header.groups[group].streamLength;
  if (!BeginStream(decoder_, static_cast<int32_t>(package_.streamOffset[group]), static_cast<int32_t>(length)))
    Fail("group " + std::to_string(group) + ": its stream does not begin with the XCD signature or cannot be read");
}

void GroupUnpacker::Take(uint32_t count, const std::function<void(const uint8_t*, size_t)>& sink) {
  int emptyRefills = 0;
  while (count > 0) {
    int32_t available = AvailableBytes(decoder_);
    if (available == 0) {
      // A sound stream yields bytes on every refill; one that keeps yielding
      // none has ended before its files.
      if (++emptyRefills > 2) Fail("group " + std::to_string(group_) + ": the stream ends before its files do");
      if (!RefillStream(decoder_)) Fail("group " + std::to_string(group_) + ": cannot read its stream");
      continue;
    }
    emptyRefills = 0;
    uint32_t n = count < static_cast<uint32_t>(available) ? count : static_cast<uint32_t>(available);
    sink(AvailableData(decoder_), n);
    HandOut(decoder_, static_cast<int32_t>(n));
    count -= n;
  }
}
