// The commands of pkgtool; each returns the exit status and reports failures by
// throwing ToolError.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "tools/xcd/encoder.h"

struct BuildOptions {
  std::string stub;
  std::string out;
  std::map<int, std::string> groups;  // group number -> folder
  bool timeGiven = false;
  uint64_t buildTime = 0;             // local FILETIME ticks
  xcd::Level level = xcd::Level::Normal;
};

int RunBuild(const BuildOptions& options);
int RunList(const std::string& file, bool json);
int RunExtract(const std::string& file, const std::string& dest, const std::vector<int>& groups);
int RunVerify(const std::string& file, bool json);
int RunEncode(xcd::Level level);
int RunDecode();
