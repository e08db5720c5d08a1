// pkgtool's way into a setup file: the setup program's own package reader and
// stream decoder, run on the host.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "package/decoder.h"
#include "package/package.h"

struct ListedFile {
  uint32_t size;
  uint32_t checksum;
  std::string name;  // code page 1250, as stored
};

struct ReadResult {
  std::string path;
  uint64_t fileSize;
  PackageHeader header;
  PackageLocation location;
  std::vector<ListedFile> files[kGroupCount];
  uint64_t streamOffset[kGroupCount];  // file position of each group's stream
  uint64_t streamsEnd;                 // behind the ninth stream
};

// Reads the package as the setup program does (ReadPackage); fails with the
// reason when the reader refuses the file.
ReadResult ReadThroughReader(const std::string& path);

// Unpacks the groups of one setup file with the install run's decoder and byte source.
class GroupUnpacker {
 public:
  explicit GroupUnpacker(const ReadResult& package);
  ~GroupUnpacker();
  GroupUnpacker(const GroupUnpacker&) = delete;
  GroupUnpacker& operator=(const GroupUnpacker&) = delete;

  void Begin(int group);
  // Hands the next count unpacked bytes to sink, in pieces.
  void Take(uint32_t count, const std::function<void(const uint8_t*, size_t)>& sink);

 private:
  const ReadResult& package_;
  void* file_;
  int group_ = -1;
  std::vector<uint8_t> in_, out_;
  StreamDecoder decoder_{};
};
