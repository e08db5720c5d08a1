// The stub's PE headers and the ".setupd" section appended to them.
#pragma once

#include <stdint.h>

#include <vector>

struct StubLayout {
  uint32_t sectionCountPos;   // NumberOfSections
  uint32_t imageSizePos;      // SizeOfImage
  uint32_t newHeaderPos;      // the free 40 bytes behind the section table
  uint32_t sectionAlignment;
  uint32_t rawAlignment;      // SizeOfRawData is a multiple of this (512, or a larger FileAlignment)
  uint32_t virtualAddress;    // of the new section
  uint32_t packageOffset;     // PointerToRawData of the new section
};

// Checks that the stub is a PE file whose headers take one more section header
// and that the package reader will accept once the section is there, and works
// out where the section goes. Fails with the reason otherwise.
StubLayout PlanSection(const std::vector<uint8_t>& stub);

uint32_t SectionRawSize(const StubLayout& layout, uint32_t packageLength);

// Writes the section header, NumberOfSections and SizeOfImage into the stub's bytes.
void AddSection(std::vector<uint8_t>& stub, const StubLayout& layout, uint32_t packageLength);
