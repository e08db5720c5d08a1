#include "tools/pkgtool/output.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "tools/pkgtool/errors.h"

namespace {

// The temporary file in progress, for the interrupt handler (one at a time).
char pendingTemp[4096];

void RemovePendingAndDie(int sig) {
  if (pendingTemp[0]) unlink(pendingTemp);
  signal(sig, SIG_DFL);
  raise(sig);
}

void SetPending(const std::string& temp) {
  static bool handlers = false;
  if (!handlers) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, RemovePendingAndDie);
    handlers = true;
  }
  sigset_t block, old;
  sigfillset(&block);
  sigprocmask(SIG_BLOCK, &block, &old);
  snprintf(pendingTemp, sizeof pendingTemp, "%s", temp.c_str());
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

std::string Errno() { return strerror(errno); }

}  // namespace

OutputFile::OutputFile(const std::string& path, mode_t mode) : path_(path) {
  if (path.size() >= sizeof pendingTemp - 16) Fail("path too long: " + path);
  // A short name of its own in the target's folder: a suffix on the target's
  // name would break a name that is already as long as the file system allows.
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string pattern = folder + ".pkgtool-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  fd_ = mkstemp(name.data());
  if (fd_ < 0) Fail("cannot create " + path + ": " + Errno());
  temp_ = name.data();
  SetPending(temp_);
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd_, mode & ~mask);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    SetPending("");
  }
}

void OutputFile::WriteAt(uint64_t position, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = pwrite(fd_, p, size, static_cast<off_t>(position));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("cannot write " + path_ + ": " + (n < 0 ? Errno() : std::string("no space")));
    p += n;
    position += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  if (position > size_) size_ = position;
}

void OutputFile::Write(const void* data, size_t size) { WriteAt(size_, data, size); }

void OutputFile::PadTo(uint64_t length) {
  static const char zeros[4096] = {};
  while (size_ < length) Write(zeros, static_cast<size_t>(std::min<uint64_t>(sizeof zeros, length - size_)));
}

void OutputFile::Commit(const struct timespec* modified) {
  if (modified) {
    struct timespec times[2] = {*modified, *modified};
    if (futimens(fd_, times) != 0) Fail("cannot set the time of " + path_ + ": " + Errno());
  }
  if (close(fd_) != 0) {
    fd_ = -1;
    Fail("cannot write " + path_ + ": " + Errno());
  }
  fd_ = -1;
  if (rename(temp_.c_str(), path_.c_str()) != 0) Fail("cannot create " + path_ + ": " + Errno());
  temp_.clear();
  SetPending("");
}

Progress::Progress(std::string label, uint64_t total)
    : on_(isatty(2) != 0), label_(std::move(label)), total_(total) {}

Progress::~Progress() { Done(); }

void Progress::Done() {
  if (shown_) fprintf(stderr, "\r\033[K");
  shown_ = false;
  on_ = false;
}

void Progress::SetLabel(std::string label) { label_ = std::move(label); }

void Progress::Update(uint64_t done) {
  if (!on_) return;
  auto now = std::chrono::steady_clock::now();
  if (shown_ && now - last_ < std::chrono::milliseconds(200)) return;
  last_ = now;
  Show(done);
}

void Progress::Show(uint64_t done) {
  unsigned percent = total_ ? static_cast<unsigned>(done * 100 / total_) : 100;
  fprintf(stderr, "\r\033[K%s: %u%% (%llu of %llu MB)", label_.c_str(), percent,
          static_cast<unsigned long long>(done >> 20), static_cast<unsigned long long>(total_ >> 20));
  fflush(stderr);
  shown_ = true;
}
