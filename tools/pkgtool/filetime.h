// Build times: a FILETIME in local time (100 ns ticks since 1601-01-01).
#pragma once

#include <stdint.h>
#include <time.h>

#include <string>

// "YYYY-MM-DD HH:MM:SS" (a local time) to ticks; false when malformed or out of range.
bool ParseLocalTime(const std::string& text, uint64_t* ticks);
// The current local time, to the second.
uint64_t LocalTimeNow();

// FAT drives keep write times in 2-second steps (rounding up), so on them an
// installed file matches the build time only when that is an even second.
bool IsEvenSecond(uint64_t ticks);
// The build time when none is given: the local time now, rounded down to an even
// second.
uint64_t DefaultBuildTime(uint64_t localNow);
// Ticks as "YYYY-MM-DD HH:MM:SS" (plus ".fffffff" when not a whole second).
std::string FormatLocalTime(uint64_t ticks);
// The host instant that a local time stands for here, and back.
struct timespec LocalTicksToHost(uint64_t ticks);
uint64_t HostToLocalTicks(const struct timespec& t);
