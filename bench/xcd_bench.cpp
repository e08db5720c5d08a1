// XCD stream benchmark on one corpus file (scripts/bench-corpus.sh makes one):
//
//   xcd_bench CORPUS [--levels fast,normal,best] [--repeat N] [--cache]
//
// --cache keeps each packed form in a file next to the corpus (CORPUS.<form>.packed)
// and takes it from there on later runs while it is newer than the corpus, so
// that decoder runs need not wait for the encoders; a form taken from its file
// prints no encoder speed.
// Encoder: packed size and speed of each level against zlib level 9 and LZ4HC
// level 12. Decoder: output throughput of the setup program's stream decoder,
// driven as the install run drives it (chunks from a byte source, bytes handed
// out from the work area), against zlib's inflate, LZ4's safe decoder and
// memcpy, each on its own packed form of the same data and each writing the
// whole output into one buffer. Every decode is checked against the corpus
// once, outside the timing; the best of N timed runs counts.
#include <lz4.h>
#include <lz4hc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "package/decoder.h"
#include "tools/xcd/encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }
double MBps(size_t bytes, double seconds) { return bytes / seconds / 1e6; }

[[noreturn]] void Die(const std::string& message) {
  fprintf(stderr, "xcd_bench: %s\n", message.c_str());
  exit(1);
}

// ---- packing

Bytes ZlibPack(const Bytes& in) {
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) Die("deflateInit");
  Bytes out(deflateBound(&z, in.size()));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) Die("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes Lz4Pack(const Bytes& in) {
  Bytes out(static_cast<size_t>(LZ4_compressBound(static_cast<int>(in.size()))));
  int n = LZ4_compress_HC(reinterpret_cast<const char*>(in.data()), reinterpret_cast<char*>(out.data()),
                          static_cast<int>(in.size()), static_cast<int>(out.size()), LZ4HC_CLEVEL_MAX);
  if (n <= 0) Die("LZ4_compress_HC");
  out.resize(static_cast<size_t>(n));
  return out;
}

// ---- unpacking into out (sized to the corpus)

void ZlibUnpack(const Bytes& packed, Bytes& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) Die("inflateInit");
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.total_out != out.size()) Die("inflate");
  inflateEnd(&z);
}

void Lz4Unpack(const Bytes& packed, Bytes& out) {
  int n = LZ4_decompress_safe(reinterpret_cast<const char*>(packed.data()), reinterpret_cast<char*>(out.data()),
                              static_cast<int>(packed.size()), static_cast<int>(out.size()));
  if (n != static_cast<int>(out.size())) Die("LZ4_decompress_safe");
}

struct MemorySource {
  const Bytes* file;
};

bool ReadMemory(void* context, int32_t position, int32_t count, uint8_t* destination) {
  const Bytes& file = *static_cast<MemorySource*>(context)->file;
  if (position < 0 || count < 0 || static_cast<size_t>(position) + static_cast<size_t>(count) > file.size())
    return false;
  memcpy(destination, file.data() + position, static_cast<size_t>(count));
  return true;
}

void XcdUnpack(const Bytes& packed, Bytes& out) {
  static Bytes inBuf(kInBufSize), outBuf(kOutBufSize);
  MemorySource source{&packed};
  StreamDecoder d{};
  d.inBuf = inBuf.data();
  d.outBuf = outBuf.data();
  d.read = ReadMemory;
  d.readContext = &source;
  if (!BeginStream(d, 0, static_cast<int32_t>(packed.size()))) Die("BeginStream");
  size_t done = 0;
  while (done < out.size()) {
    if (AvailableBytes(d) == 0 && !RefillStream(d)) Die("RefillStream");
    size_t n = std::min<size_t>(static_cast<size_t>(AvailableBytes(d)), out.size() - done);
    memcpy(out.data() + done, AvailableData(d), n);
    HandOut(d, static_cast<int32_t>(n));
    done += n;
  }
}

void CopyUnpack(const Bytes& packed, Bytes& out) { memcpy(out.data(), packed.data(), out.size()); }

double TimeDecode(const char* name, const Bytes& packed, const Bytes& corpus, int repeat,
                  void (*unpack)(const Bytes&, Bytes&)) {
  Bytes out(corpus.size());
  double best = 1e30;
  for (int r = 0; r < repeat; r++) {
    memset(out.data(), 0, out.size());
    auto start = Clock::now();
    unpack(packed, out);
    best = std::min(best, Seconds(start));
    if (r == 0 && out != corpus) Die(std::string(name) + " does not give the corpus back");
  }
  double speed = MBps(corpus.size(), best);
  printf("  %-22s %12zu bytes packed   %9.1f MB/s\n", name, packed.size(), speed);
  return speed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Die("usage: xcd_bench CORPUS [--levels fast,normal,best] [--repeat N] [--cache]");
  std::string levelsText = "fast,normal,best";
  int repeat = 3;
  bool cache = false;
  for (int i = 2; i < argc; i++) {
    if (!strcmp(argv[i], "--cache")) cache = true;
    else if (i + 1 < argc && !strcmp(argv[i], "--levels")) levelsText = argv[++i];
    else if (i + 1 < argc && !strcmp(argv[i], "--repeat")) repeat = std::max(1, atoi(argv[++i]));
    else Die(std::string("unknown option ") + argv[i]);
  }
  std::vector<xcd::Level> levels;
  for (size_t p = 0; p <= levelsText.size();) {
    size_t q = std::min(levelsText.find(',', p), levelsText.size());
    xcd::Level level;
    if (!xcd::ParseLevel(levelsText.substr(p, q - p), &level)) Die("unknown level in " + levelsText);
    levels.push_back(level);
    p = q + 1;
  }

  std::ifstream file(argv[1], std::ios::binary);
  if (!file) Die(std::string("cannot open ") + argv[1]);
  Bytes corpus((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (corpus.empty() || corpus.size() > 0x7E000000) Die("corpus must hold 1 byte to 2016 MiB");
  printf("corpus: %s, %zu bytes\n\n", argv[1], corpus.size());

  printf("encoders (packed size, size / corpus, input speed):\n");
  struct Packed {
    std::string name;
    Bytes bytes;
  };
  std::vector<Packed> xcdForms;
  auto pack = [&](const std::string& name, const std::function<Bytes()>& run) {
    namespace fs = std::filesystem;
    std::string form = name;
    std::replace(form.begin(), form.end(), ' ', '-');
    std::string cacheName = std::string(argv[1]) + "." + form + ".packed";
    std::error_code error;
    if (cache && fs::exists(cacheName, error) &&
        fs::last_write_time(cacheName, error) > fs::last_write_time(argv[1], error)) {
      std::ifstream in(cacheName, std::ios::binary);
      Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (in.bad()) Die("cannot read " + cacheName);
      printf("  %-22s %12zu bytes   %.4f   (from %s)\n", name.c_str(), out.size(),
             static_cast<double>(out.size()) / corpus.size(), cacheName.c_str());
      fflush(stdout);
      return out;
    }
    auto start = Clock::now();
    Bytes out = run();
    double seconds = Seconds(start);
    printf("  %-22s %12zu bytes   %.4f   %8.2f MB/s\n", name.c_str(), out.size(),
           static_cast<double>(out.size()) / corpus.size(), MBps(corpus.size(), seconds));
    fflush(stdout);
    if (cache) {
      std::ofstream file(cacheName, std::ios::binary);
      file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
      if (!file) Die("cannot write " + cacheName);
    }
    return out;
  };
  for (xcd::Level level : levels)
    xcdForms.push_back({std::string("xcd ") + xcd::LevelName(level),
                        pack(std::string("xcd ") + xcd::LevelName(level),
                             [&] { return xcd::Encode(corpus.data(), corpus.size(), level); })});
  Bytes zlibForm = pack("zlib level 9", [&] { return ZlibPack(corpus); });
  Bytes lz4Form = pack("lz4hc level 12", [&] { return Lz4Pack(corpus); });
  for (const Packed& p : xcdForms)
    if (p.bytes.size() > 0x7FFFFFFF) Die("packed stream too large for the decoder");

  printf("\ndecoders (output throughput, best of %d):\n", repeat);
  // The stream that a shipped package would carry: the smallest level measured.
  const Packed& shipped = *std::min_element(xcdForms.begin(), xcdForms.end(), [](const Packed& a, const Packed& b) {
    return a.bytes.size() < b.bytes.size();
  });
  double xcdSpeed = TimeDecode(("xcd decoder (" + shipped.name.substr(4) + ")").c_str(), shipped.bytes, corpus,
                               repeat, XcdUnpack);
  double zlibSpeed = TimeDecode("zlib inflate", zlibForm, corpus, repeat, ZlibUnpack);
  double lz4Speed = TimeDecode("lz4 decompress_safe", lz4Form, corpus, repeat, Lz4Unpack);
  double copySpeed = TimeDecode("memcpy", corpus, corpus, repeat, CopyUnpack);

  printf("\nratios:\n");
  printf("  decoder: xcd / zlib inflate   = %.2f   (target >= 1.5)\n", xcdSpeed / zlibSpeed);
  printf("  decoder: xcd / lz4 safe       = %.2f\n", xcdSpeed / lz4Speed);
  printf("  decoder: xcd / memcpy         = %.3f\n", xcdSpeed / copySpeed);
  for (const Packed& p : xcdForms) {
    printf("  size: %-11s / lz4hc 12 = %.4f%s\n", p.name.c_str(),
           static_cast<double>(p.bytes.size()) / lz4Form.size(),
           p.name == "xcd best" ? "   (target < 1)" : "");
    printf("  size: %-11s / zlib 9   = %.4f\n", p.name.c_str(), static_cast<double>(p.bytes.size()) / zlibForm.size());
  }
  return 0;
}
