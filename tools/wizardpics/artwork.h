// Host only: the committed bitmaps of the setup program (resources/bitmaps/bNNN.bmp)
// as the program's own resources, for the host tests and the wizard-pictures tool.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The project folder: $SETUP_SOURCE_DIR when set, else the one given.
std::string SourceFolder(const char* fallback);

// Every bitmap file of the folder's resources/bitmaps, by id, as stored on disk.
std::map<int, std::vector<uint8_t>> ReadArtworkFiles(const std::string& sourceFolder);

// Registers every bitmap as resource (RT_BITMAP, id) the way the resource compiler
// stores it: the file without its 14-byte file header. Returns how many.
int RegisterArtwork(const std::string& sourceFolder);

// The setup palette: the colour table of bitmap 599, as red, green, blue.
struct Rgb {
  uint8_t red, green, blue;
};
std::array<Rgb, 256> SetupPalette(const std::string& sourceFolder);
