// pkgtool: the vendor tool that builds, lists, extracts and verifies setup
// programs and packs or unpacks raw XCD streams.
#include <stdio.h>

#include <CLI/CLI.hpp>
#include <sstream>

#include "tools/pkgtool/commands.h"
#include "tools/pkgtool/errors.h"
#include "tools/pkgtool/filetime.h"

namespace {

xcd::Level LevelOption(const std::string& name) {
  xcd::Level level;
  if (!xcd::ParseLevel(name, &level)) Fail("unknown level " + name + " (fast, normal or best)");
  return level;
}

std::map<int, std::string> GroupOptions(const std::vector<std::string>& specs) {
  std::map<int, std::string> groups;
  for (const std::string& spec : specs) {
    size_t eq = spec.find('=');
    if (eq != 1 || spec[0] < '0' || spec[0] > '8' || spec.size() < 3)
      Fail("--group wants N=DIR with N from 0 to 8, not " + spec);
    int n = spec[0] - '0';
    if (!groups.emplace(n, spec.substr(2)).second) Fail("group " + std::to_string(n) + " is given twice");
  }
  return groups;
}

std::vector<int> GroupList(const std::string& text) {
  std::vector<int> groups;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (item.size() != 1 || item[0] < '0' || item[0] > '8') Fail("--groups wants numbers from 0 to 8, not " + text);
    groups.push_back(item[0] - '0');
  }
  if (groups.empty()) Fail("--groups names no group");
  return groups;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"pkgtool: builds and checks setup programs"};
  app.require_subcommand(1);

  BuildOptions build;
  std::vector<std::string> groupSpecs;
  std::string timeText, levelText = "normal";
  CLI::App* buildCmd = app.add_subcommand("build", "append a package made of folders to the setup stub");
  buildCmd->add_option("--stub", build.stub, "setup program without a package")->required();
  buildCmd->add_option("--out", build.out, "setup program to write")->required();
  buildCmd->add_option("--group", groupSpecs, "N=DIR: pack folder DIR as group N (0 to 8)");
  buildCmd->add_option("--time", timeText, "build time \"YYYY-MM-DD HH:MM:SS\" (local; default now)");
  buildCmd->add_option("--level", levelText, "fast, normal or best");

  std::string file, dest, groupsText;
  bool json = false;
  CLI::App* listCmd = app.add_subcommand("list", "show the package as the setup program reads it");
  listCmd->add_option("FILE", file)->required();
  listCmd->add_flag("--json", json, "JSON output");

  CLI::App* extractCmd = app.add_subcommand("extract", "unpack groups into a folder");
  extractCmd->add_option("FILE", file)->required();
  extractCmd->add_option("DEST", dest)->required();
  extractCmd->add_option("--groups", groupsText, "groups to unpack, e.g. 0,3 (default all)");

  CLI::App* verifyCmd = app.add_subcommand("verify", "unpack every group in memory and check every file");
  verifyCmd->add_option("FILE", file)->required();
  verifyCmd->add_flag("--json", json, "JSON output");

  std::string encodeLevel = "normal";
  CLI::App* encodeCmd = app.add_subcommand("encode", "pack standard input into a raw XCD stream on standard output");
  encodeCmd->add_option("--level", encodeLevel, "fast, normal or best");
  CLI::App* decodeCmd = app.add_subcommand("decode", "unpack a raw XCD stream from standard input to standard output");

  CLI11_PARSE(app, argc, argv);

  try {
    if (*buildCmd) {
      build.groups = GroupOptions(groupSpecs);
      build.level = LevelOption(levelText);
      if (!timeText.empty()) {
        if (!ParseLocalTime(timeText, &build.buildTime)) Fail("--time wants \"YYYY-MM-DD HH:MM:SS\", not " + timeText);
        if (!IsEvenSecond(build.buildTime))
          Fail("--time " + timeText + " has an odd second: FAT drives keep file times in 2-second steps, so no "
               "file installed there would match the build time and uninstalling would leave them all; "
               "give an even second");
        build.timeGiven = true;
      }
      return RunBuild(build);
    }
    if (*listCmd) return RunList(file, json);
    if (*extractCmd) {
      std::vector<int> groups;
      if (!groupsText.empty()) groups = GroupList(groupsText);
      return RunExtract(file, dest, groups);
    }
    if (*verifyCmd) return RunVerify(file, json);
    if (*encodeCmd) return RunEncode(LevelOption(encodeLevel));
    if (*decodeCmd) return RunDecode();
  } catch (const ToolError& e) {
    fprintf(stderr, "pkgtool: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    fprintf(stderr, "pkgtool: %s\n", e.what());
    return 1;
  }
  return 1;
}
