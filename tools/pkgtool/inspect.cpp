// pkgtool list, verify and extract: what the setup program's reader and decoder
// make of a setup file.
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "tools/pkgtool/commands.h"
#include "tools/pkgtool/errors.h"
#include "tools/pkgtool/filetime.h"
#include "tools/pkgtool/names.h"
#include "tools/pkgtool/output.h"
#include "tools/pkgtool/package_access.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

uint64_t BuildTicks(const PackageHeader& h) {
  return h.buildTime.dwLowDateTime | (static_cast<uint64_t>(h.buildTime.dwHighDateTime) << 32);
}

std::string Hex(uint32_t v) {
  char s[16];
  snprintf(s, sizeof s, "0x%08X", v);
  return s;
}

// sizeKB as the header should hold it: each file rounded up to whole 16 KB.
uint64_t SizeKB(const std::vector<ListedFile>& files) {
  uint64_t kb = 0;
  for (const ListedFile& f : files) kb += 16 * ((uint64_t{f.size} + 16383) / 16384);
  return kb;
}

uint64_t Unpacked(const std::vector<ListedFile>& files) {
  uint64_t n = 0;
  for (const ListedFile& f : files) n += f.size;
  return n;
}

ordered_json LocationJson(const PackageLocation& l) {
  return ordered_json{{"packageOffset", l.packageOffset},
                      {"packageRawSize", l.packageRawSize},
                      {"packageVirtualAddress", l.packageVirtualAddress},
                      {"streamsOffset", l.streamsOffset},
                      {"rawSizeFieldPos", l.rawSizeFieldPos},
                      {"virtualSizeFieldPos", l.virtualSizeFieldPos},
                      {"imageSizeFieldPos", l.imageSizeFieldPos},
                      {"subsystemFieldPos", l.subsystemFieldPos}};
}

// Joins a stored name (either slash separates folders) below dest.
fs::path TargetPath(const fs::path& dest, const std::string& name) {
  fs::path p = dest;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); i++) {
    if (i == name.size() || name[i] == '\\' || name[i] == '/') {
      p /= Cp1250ToUtf8(name.substr(start, i - start));
      start = i + 1;
    }
  }
  return p;
}

}  // namespace

int RunList(const std::string& file, bool json) {
  ReadResult r = ReadThroughReader(file);
  const PackageHeader& h = r.header;
  if (json) {
    ordered_json out;
    out["file"] = file;
    out["fileSize"] = r.fileSize;
    out["location"] = LocationJson(r.location);
    out["header"] = {{"checksum", h.checksum},
                     {"buildTime", FormatLocalTime(BuildTicks(h))},
                     {"buildTimeTicks", BuildTicks(h)}};
    out["groups"] = ordered_json::array();
    for (int g = 0; g < kGroupCount; g++) {
      const GroupRecord& rec = h.groups[g];
      ordered_json files = ordered_json::array();
      for (const ListedFile& f : r.files[g])
        files.push_back({{"name", Cp1250ToUtf8(f.name)}, {"size", f.size}, {"checksum", f.checksum}});
      out["groups"].push_back({{"group", g},
                               {"fileCount", rec.fileCount},
                               {"sizeKB", rec.sizeKB},
                               {"listLength", rec.listLength},
                               {"streamLength", rec.streamLength},
                               {"streamOffset", r.streamOffset[g]},
                               {"files", files}});
    }
    printf("%s\n", out.dump(2).c_str());
    return 0;
  }
  const PackageLocation& l = r.location;
  printf("file %s, %llu bytes\n", file.c_str(), static_cast<unsigned long long>(r.fileSize));
  printf("section .setupd: packageOffset %d, packageRawSize %d, packageVirtualAddress 0x%X\n", l.packageOffset,
         l.packageRawSize, static_cast<unsigned>(l.packageVirtualAddress));
  printf("  streamsOffset %d, rawSizeFieldPos %d, virtualSizeFieldPos %d, imageSizeFieldPos %d, subsystemFieldPos %d\n",
         l.streamsOffset, l.rawSizeFieldPos, l.virtualSizeFieldPos, l.imageSizeFieldPos, l.subsystemFieldPos);
  printf("header: checksum %s, build time %s\n", Hex(h.checksum).c_str(), FormatLocalTime(BuildTicks(h)).c_str());
  for (int g = 0; g < kGroupCount; g++) {
    const GroupRecord& rec = h.groups[g];
    printf("group %d: %u files, sizeKB %u, list %u bytes, stream %u bytes at %llu\n", g, rec.fileCount, rec.sizeKB,
           rec.listLength, rec.streamLength, static_cast<unsigned long long>(r.streamOffset[g]));
    for (const ListedFile& f : r.files[g])
      printf("  %10u  %s  %s\n", f.size, Hex(f.checksum).c_str(), Cp1250ToUtf8(f.name).c_str());
  }
  return 0;
}

int RunVerify(const std::string& file, bool json) {
  ReadResult r = ReadThroughReader(file);
  GroupUnpacker unpacker(r);
  uint64_t total = 0;
  for (int g = 0; g < kGroupCount; g++) total += Unpacked(r.files[g]);
  Progress progress("verifying", total);
  uint64_t done = 0;
  bool allSound = true;
  ordered_json groups = ordered_json::array();
  for (int g = 0; g < kGroupCount; g++) {
    const GroupRecord& rec = r.header.groups[g];
    std::vector<std::string> damaged;
    std::string error;  // the stream could not be read to the end of its files
    try {
      unpacker.Begin(g);
      for (const ListedFile& f : r.files[g]) {
        uint32_t sum = 0;
        unpacker.Take(f.size, [&](const uint8_t* p, size_t n) {
          sum = ChecksumBytes(sum, p, static_cast<int32_t>(n));
          done += n;
          progress.Update(done);
        });
        if (sum != f.checksum) damaged.push_back(Cp1250ToUtf8(f.name));
      }
    } catch (const ToolError& e) {
      error = e.what();
    }
    uint64_t sizeKB = SizeKB(r.files[g]);
    bool ok = damaged.empty() && error.empty() && sizeKB == rec.sizeKB;
    allSound = allSound && ok;
    groups.push_back({{"group", g},
                      {"files", rec.fileCount},
                      {"bytes", Unpacked(r.files[g])},
                      {"streamLength", rec.streamLength},
                      {"damaged", damaged},
                      {"error", error},
                      {"sizeKB", rec.sizeKB},
                      {"sizeKBFromFiles", sizeKB},
                      {"ok", ok}});
  }
  progress.Done();
  if (json) {
    printf("%s\n", ordered_json{{"file", file}, {"ok", allSound}, {"groups", groups}}.dump(2).c_str());
  } else {
    for (const auto& g : groups) {
      printf("group %d: %llu files, %llu bytes from a stream of %llu: %s\n", g["group"].get<int>(),
             g["files"].get<unsigned long long>(), g["bytes"].get<unsigned long long>(),
             g["streamLength"].get<unsigned long long>(), g["ok"].get<bool>() ? "ok" : "DAMAGED");
      for (const auto& name : g["damaged"]) printf("  damaged: %s\n", name.get<std::string>().c_str());
      if (!g["error"].get<std::string>().empty()) printf("  %s\n", g["error"].get<std::string>().c_str());
      if (g["sizeKB"] != g["sizeKBFromFiles"])
        printf("  sizeKB is %llu, the files need %llu\n", g["sizeKB"].get<unsigned long long>(),
               g["sizeKBFromFiles"].get<unsigned long long>());
    }
    printf("%s\n", allSound ? "all files sound" : "the package is damaged");
  }
  return allSound ? 0 : 1;
}

int RunExtract(const std::string& file, const std::string& dest, const std::vector<int>& wanted) {
  ReadResult r = ReadThroughReader(file);
  std::vector<int> groups = wanted;
  if (groups.empty())
    for (int g = 0; g < kGroupCount; g++) groups.push_back(g);
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());

  GroupUnpacker unpacker(r);
  struct timespec stamp = LocalTicksToHost(BuildTicks(r.header));
  uint64_t total = 0;
  for (int g : groups) total += Unpacked(r.files[g]);
  Progress progress("extracting", total);
  uint64_t done = 0;
  for (int g : groups) {
    unpacker.Begin(g);
    for (const ListedFile& f : r.files[g]) {
      fs::path target = TargetPath(dest, f.name);
      std::error_code ec;
      fs::create_directories(target.parent_path(), ec);
      if (ec) Fail(target.parent_path().string() + ": " + ec.message());
      OutputFile out(target.string());
      uint32_t sum = 0;
      unpacker.Take(f.size, [&](const uint8_t* p, size_t n) {
        sum = ChecksumBytes(sum, p, static_cast<int32_t>(n));
        out.Write(p, n);
        done += n;
        progress.Update(done);
      });
      if (sum != f.checksum)
        Fail("group " + std::to_string(g) + ": " + Cp1250ToUtf8(f.name) + " is damaged (checksum " + Hex(sum) +
             ", listed " + Hex(f.checksum) + ")");
      out.Commit(&stamp);
    }
  }
  return 0;
}
