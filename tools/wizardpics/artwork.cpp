#include "tools/wizardpics/artwork.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "hostwin/host_control.h"

namespace {
enum { kFileHeaderSize = 14, kInfoHeaderSize = 40 };
}

std::string SourceFolder(const char* fallback) {
  const char* folder = std::getenv("SETUP_SOURCE_DIR");
  return folder && *folder ? folder : fallback;
}

std::map<int, std::vector<uint8_t>> ReadArtworkFiles(const std::string& sourceFolder) {
  std::map<int, std::vector<uint8_t>> files;
  std::filesystem::path folder = std::filesystem::path(sourceFolder) / "resources" / "bitmaps";
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.size() < 6 || name[0] != 'b' || entry.path().extension() != ".bmp") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[std::atoi(name.c_str() + 1)] =
        std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

int RegisterArtwork(const std::string& sourceFolder) {
  int count = 0;
  for (const auto& [id, file] : ReadArtworkFiles(sourceFolder)) {
    if (file.size() <= kFileHeaderSize) continue;
    HostRegisterResource(id, RT_BITMAP, std::vector<uint8_t>(file.begin() + kFileHeaderSize, file.end()));
    count++;
  }
  return count;
}

std::array<Rgb, 256> SetupPalette(const std::string& sourceFolder) {
  std::array<Rgb, 256> palette{};
  auto files = ReadArtworkFiles(sourceFolder);
  auto it = files.find(599);
  size_t table = kFileHeaderSize + kInfoHeaderSize;
  if (it == files.end() || it->second.size() < table + 4 * 256) return palette;
  for (int i = 0; i < 256; i++) {
    const uint8_t* quad = &it->second[table + 4 * i];  // blue, green, red, reserved
    palette[i] = {quad[2], quad[1], quad[0]};
  }
  return palette;
}
