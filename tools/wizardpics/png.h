// Host only: a palette picture written as an RGB PNG file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tools/wizardpics/artwork.h"

// pixels: width x height palette indexes, bottom row first (as pictures hold
// them); the file shows them top row first in the palette's colours.
bool WritePng(const std::string& path, const uint8_t* pixels, int width, int height,
              const std::array<Rgb, 256>& palette);
