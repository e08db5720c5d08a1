// Host build: code page 1250 tables.
#pragma once

#include <stdint.h>

extern const uint16_t kCp1250ToUnicode[256];
extern const uint8_t kCp1250Upper[256];
