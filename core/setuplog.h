// The log of a run with switches: plain text in the system's code page. Each
// line is written whole in one call and flushed at once, so that however the
// program ends, no line is cut.
#pragma once

#include <stdint.h>

#include "core/text.h"

// Creates (or replaces) the log file; false when it cannot be made, and the
// program goes on without a log.
bool OpenLog(const Text& path);
bool LogOpen();
void CloseLog();

// Writes one line: the pieces one after another (null pieces count as empty),
// line breaks inside them shown as " | ". Allocates nothing, so that the
// out-of-memory box can be logged too.
void LogLine(const char* a, const char* b = nullptr, const char* c = nullptr, const char* d = nullptr,
             const char* e = nullptr, const char* f = nullptr, const char* g = nullptr, const char* h = nullptr,
             const char* i = nullptr, const char* j = nullptr);

// The decimal digits of value in buffer.
const char* NumberText(uint32_t value, char (&buffer)[12]);

// Where an unattended run without /LOG writes its log: the temporary folder,
// "Tovan 2.50 setup.log".
Text DefaultLogPath();
