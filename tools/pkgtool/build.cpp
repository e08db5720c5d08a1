// pkgtool build: packs folders into groups and appends the package to the stub.
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "package/package.h"
#include "tools/pkgtool/bytes.h"
#include "tools/pkgtool/commands.h"
#include "tools/pkgtool/errors.h"
#include "tools/pkgtool/filetime.h"
#include "tools/pkgtool/names.h"
#include "tools/pkgtool/output.h"
#include "tools/pkgtool/pe.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMaxSetupFile = 0x7FFFFFFF;  // file positions are signed 32-bit in the reader

struct SourceFile {
  fs::path path;
  std::string name;  // in the package: code page 1250, backslashes
  uint64_t size;
  uint32_t checksum = 0;
};

struct Group {
  std::vector<SourceFile> files;
  uint64_t unpacked = 0;
  uint64_t sizeKB = 0;
  uint64_t listLength = 0;
  uint64_t streamLength = 0;
  std::vector<uint8_t> list;
};

std::string Shown(const fs::path& p) { return p.string(); }

std::string PackageName(const fs::path& dir, const fs::path& file) {
  std::string name;
  for (const fs::path& part : file.lexically_relative(dir)) {
    std::string component, problem;
    if (!Utf8ToCp1250(part.string(), &component, &problem)) Fail(Shown(file) + ": name cannot be stored: " + problem);
    problem = WindowsNameProblem(component);
    if (!problem.empty()) Fail(Shown(file) + ": " + problem);
    if (!name.empty()) name += '\\';
    name += component;
  }
  if (name.size() > 255) Fail(Shown(file) + ": name is longer than 255 bytes in code page 1250");
  if (!IsSafeRelativeName(name.data(), static_cast<int32_t>(name.size())))
    Fail(Shown(file) + ": name cannot be stored in a package");
  return name;
}

Group ScanGroup(int number, const std::string& folder) {
  Group group;
  fs::path dir(folder);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) Fail("group " + std::to_string(number) + ": " + folder + " is not a folder");
  fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec), end;
  if (ec) Fail(folder + ": " + ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) Fail(folder + ": " + ec.message());
    const fs::directory_entry& entry = *it;
    fs::file_status status = entry.status(ec);  // follows symbolic links
    if (ec && entry.is_symlink()) Fail(Shown(entry.path()) + ": broken symbolic link");
    if (ec) Fail(Shown(entry.path()) + ": " + ec.message());
    if (fs::is_directory(status)) {
      if (entry.is_symlink()) fprintf(stderr, "pkgtool: skipping linked folder %s\n", Shown(entry.path()).c_str());
      continue;
    }
    if (!fs::is_regular_file(status)) {
      fprintf(stderr, "pkgtool: skipping %s (not a regular file)\n", Shown(entry.path()).c_str());
      continue;
    }
    SourceFile file;
    file.path = entry.path();
    file.name = PackageName(dir, entry.path());
    file.size = fs::file_size(entry.path(), ec);
    if (ec) Fail(Shown(entry.path()) + ": " + ec.message());
    if (file.size > 0xFFFFFFFFu) Fail(Shown(entry.path()) + ": files of 4 GB and more cannot be packed");
    group.files.push_back(std::move(file));
  }
  // A stable order independent of the file system's: by the stored name's bytes.
  std::sort(group.files.begin(), group.files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.name < b.name; });
  std::map<std::string, const SourceFile*> folded;
  for (const SourceFile& f : group.files) {
    auto [where, fresh] = folded.emplace(FoldCase(f.name), &f);
    if (!fresh)
      Fail("group " + std::to_string(number) + ": " + Shown(where->second->path) + " and " + Shown(f.path) +
           " differ only in case, which Windows does not tell apart");
  }
  for (const SourceFile& f : group.files) {
    group.unpacked += f.size;
    group.sizeKB += 16 * ((f.size + 16383) / 16384);
    group.listLength += kFileEntryHeadSize + f.name.size();
  }
  if (group.files.size() > 0xFFFFFFFFu || group.sizeKB > 0xFFFFFFFFu || group.listLength > kMaxSetupFile)
    Fail("group " + std::to_string(number) + " is too large");
  return group;
}

void MakeList(Group& group) {
  group.list.assign(group.listLength, 0);
  size_t p = 0;
  for (const SourceFile& f : group.files) {
    Put32(group.list, p, static_cast<uint32_t>(f.size));
    Put32(group.list, p + 4, f.checksum);
    group.list[p + 8] = static_cast<uint8_t>(f.name.size());
    std::copy(f.name.begin(), f.name.end(), group.list.begin() + static_cast<ptrdiff_t>(p + 9));
    p += kFileEntryHeadSize + f.name.size();
  }
}

// Feeds the group's files, in list order, through the encoder into the output.
void PackGroup(int number, Group& group, xcd::Level level, OutputFile& out, Progress& progress, uint64_t& done) {
  uint64_t start = out.size();
  xcd::Encoder encoder(level, [&out](const uint8_t* p, size_t n) { out.Write(p, n); });
  std::vector<uint8_t> buffer(1 << 20);
  progress.SetLabel("packing group " + std::to_string(number));
  for (SourceFile& f : group.files) {
    std::ifstream in(f.path, std::ios::binary);
    if (!in) Fail(Shown(f.path) + ": cannot open");
    uint64_t got = 0;
    uint32_t sum = 0;
    for (;;) {
      in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
      size_t n = static_cast<size_t>(in.gcount());
      if (n == 0) break;
      got += n;
      if (got > f.size) break;
      sum = ChecksumBytes(sum, buffer.data(), static_cast<int32_t>(n));
      encoder.Write(buffer.data(), n);
      done += n;
      progress.Update(done);
    }
    if (in.bad()) Fail(Shown(f.path) + ": read error");
    if (got != f.size) Fail(Shown(f.path) + ": file changed while being packed");
    f.checksum = sum;
  }
  encoder.Finish();
  group.streamLength = out.size() - start;
}

}  // namespace

int RunBuild(const BuildOptions& options) {
  std::ifstream stubFile(options.stub, std::ios::binary);
  if (!stubFile) Fail("cannot open stub " + options.stub);
  std::vector<uint8_t> stub((std::istreambuf_iterator<char>(stubFile)), std::istreambuf_iterator<char>());
  if (stubFile.bad()) Fail("cannot read stub " + options.stub);
  StubLayout layout = PlanSection(stub);

  Group groups[kGroupCount];
  uint64_t total = 0;
  for (const auto& [number, folder] : options.groups) {
    groups[number] = ScanGroup(number, folder);
    total += groups[number].unpacked;
  }
  uint64_t listsLength = 0;
  for (const Group& g : groups) listsLength += g.listLength;

  struct stat stubStat;
  mode_t mode = stat(options.stub.c_str(), &stubStat) == 0 ? (stubStat.st_mode & 0777) : 0755;
  OutputFile out(options.out, mode);
  out.Write(stub.data(), stub.size());
  out.PadTo(layout.packageOffset);
  const uint64_t listsStart = layout.packageOffset + uint64_t{kPackageHeaderSize};
  out.PadTo(listsStart + listsLength);  // header and lists go here once the checksums are known

  Progress progress("packing", total);
  uint64_t done = 0;
  for (int g = 0; g < kGroupCount; g++) {
    PackGroup(g, groups[g], options.level, out, progress, done);
    if (out.size() > kMaxSetupFile) Fail("the setup file would reach 2 GB, more than the setup program can read");
  }

  uint64_t packageLength = out.size() - layout.packageOffset;
  uint32_t rawSize = SectionRawSize(layout, static_cast<uint32_t>(packageLength));
  if (layout.packageOffset + uint64_t{rawSize} > kMaxSetupFile)
    Fail("the setup file would reach 2 GB, more than the setup program can read");

  std::vector<uint8_t> head(kPackageHeaderSize, 0);
  head[0] = 'S', head[1] = 'E', head[2] = 'T', head[3] = 0x09;
  uint64_t time = options.timeGiven ? options.buildTime : DefaultBuildTime(LocalTimeNow());
  Put32(head, 8, static_cast<uint32_t>(time));
  Put32(head, 12, static_cast<uint32_t>(time >> 32));
  for (int g = 0; g < kGroupCount; g++) {
    MakeList(groups[g]);
    size_t r = 16 + 16 * static_cast<size_t>(g);
    Put32(head, r, static_cast<uint32_t>(groups[g].files.size()));
    Put32(head, r + 4, static_cast<uint32_t>(groups[g].sizeKB));
    Put32(head, r + 8, static_cast<uint32_t>(groups[g].listLength));
    Put32(head, r + 12, static_cast<uint32_t>(groups[g].streamLength));
  }
  uint32_t sum = ChecksumBytes(0, head.data() + 8, kPackageHeaderSize - 8);
  for (const Group& g : groups) sum = ChecksumBytes(sum, g.list.data(), static_cast<int32_t>(g.list.size()));
  Put32(head, 4, sum);

  out.WriteAt(layout.packageOffset, head.data(), head.size());
  uint64_t p = listsStart;
  for (const Group& g : groups) {
    out.WriteAt(p, g.list.data(), g.list.size());
    p += g.list.size();
  }
  out.PadTo(layout.packageOffset + uint64_t{rawSize});
  AddSection(stub, layout, static_cast<uint32_t>(packageLength));
  out.WriteAt(0, stub.data(), layout.newHeaderPos + 40);
  uint64_t fileSize = out.size();
  out.Commit();
  progress.Done();
  printf("%s: %llu bytes, package of %llu bytes at %u, build time %s\n", options.out.c_str(),
         static_cast<unsigned long long>(fileSize), static_cast<unsigned long long>(packageLength),
         layout.packageOffset, FormatLocalTime(time).c_str());
  for (int g = 0; g < kGroupCount; g++)
    printf("group %d: %zu files, %llu bytes packed into %llu\n", g, groups[g].files.size(),
           static_cast<unsigned long long>(groups[g].unpacked), static_cast<unsigned long long>(groups[g].streamLength));
  return 0;
}
