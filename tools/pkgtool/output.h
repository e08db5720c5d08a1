// Output files that appear only when complete, and progress on the terminal.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <chrono>
#include <string>

// A file written under a short temporary name in its final folder and renamed into
// place by Commit. Until then, any failure, a destructor run or an interrupt
// (SIGINT, SIGTERM, SIGHUP) removes the temporary file.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path, mode_t mode = 0644);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const void* data, size_t size);  // at the end
  void WriteAt(uint64_t position, const void* data, size_t size);
  void PadTo(uint64_t length);                // zeros up to length
  uint64_t size() const { return size_; }
  // Sets the last-write time and moves the file to its final path.
  void Commit(const struct timespec* modified = nullptr);

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
  uint64_t size_ = 0;
};

// "label: n%" on stderr, rewritten in place, only when stderr is a terminal.
class Progress {
 public:
  Progress(std::string label, uint64_t total);
  ~Progress();
  void Update(uint64_t done);
  void SetLabel(std::string label);
  void Done();  // clears the line

 private:
  void Show(uint64_t done);
  bool on_;
  std::string label_;
  uint64_t total_;
  std::chrono::steady_clock::time_point last_;
  bool shown_ = false;
};
