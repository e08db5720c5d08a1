// The text string: a handle to a shared, reference-counted block of ANSI bytes
// (code page 1250 for the program's own texts) with copy-on-write.
//
// Building operations never fail (they give the empty string when memory is
// gone); changing operations return false and leave the string as it was.
// Lengths and positions count bytes; positions are 0-based.
#pragma once

#include <stdint.h>

#include "core/platform.h"

struct TextBlock {
  int32_t refCount;  // handles referring to the block
  int32_t length;    // text bytes, the terminating zero not counted
  char text[1];      // length bytes, then a zero byte
};

// The shared empty block: its initial count belongs to no handle, so it is
// never released.
extern TextBlock emptyTextBlock;

class Text {
 public:
  Text();  // the shared empty string
  Text(const Text& other);
  ~Text();
  Text& operator=(const Text& other) {
    Assign(other);
    return *this;
  }

  // Construction
  static Text Empty();
  static Text FromChar(char c);
  static Text FromCString(const char* s);              // null gives length 0
  static Text FromCStringN(const char* s, int count);  // count < 0: zero-terminated length

  // Concatenation (a null C string counts as empty)
  friend Text operator+(const Text& a, const Text& b);
  friend Text operator+(const char* a, const Text& b);
  friend Text operator+(const Text& a, const char* b);
  friend Text operator+(const Text& a, char c);

  // Assignment and setting; the old block is released only after the new one exists
  void Assign(const Text& other);
  bool SetCString(const char* s);
  bool SetCStringN(const char* s, int count);
  bool SetNumber(int32_t value);
  bool ReadWindowText(HWND window);

  // Queries
  int Length() const { return block->length; }
  const char* Data() const { return block->text; }
  char LastChar() const;
  int FindChar(char c) const;
  int FindLastChar(char c) const;
  int FindLastCharBefore(char c, int n) const;
  bool operator==(const Text& other) const;
  bool operator==(const char* s) const;
  bool operator==(char c) const;
  bool operator!=(const Text& other) const { return !(*this == other); }
  bool operator!=(const char* s) const { return !(*this == s); }
  bool operator!=(char c) const { return !(*this == c); }
  int CopyOut(void* destination) const;   // length bytes, no terminator
  int CopyOutZ(void* destination) const;  // length + 1 bytes
  void ToWide(WCHAR* destination) const;  // room for length + 1 units

  // Extraction, counts clamped
  Text Left(int n) const;
  Text Right(int n) const;
  Text Mid(int start, int count) const;

  // Changes in place
  bool Resize(int newLength);
  bool Append(const Text& other);
  bool Append(const char* s);
  bool Append(char c);
  Text& operator+=(const Text& other) {
    Append(other);
    return *this;
  }
  Text& operator+=(const char* s) {
    Append(s);
    return *this;
  }
  Text& operator+=(char c) {
    Append(c);
    return *this;
  }
  bool Delete(int start, int count);
  bool UpperCase();
  bool TrimLeft();
  bool TrimRight();
  void ReMeasure();
  bool StripPathChars();

  // Window texts
  void WriteWindowText(HWND window) const;
  void WriteItemText(HWND parent, int id) const;

  // For the rare caller that fills a block itself (after Resize) and for tests.
  char* WritableData() { return block->text; }
  const TextBlock* Block() const { return block; }

 private:
  explicit Text(TextBlock* b) : block(b) {}
  bool MakeUnique();
  TextBlock* block;
};

// The Czech text when the program's language is Czech, else the English one.
Text ChooseText(const Text& czechText, const Text& englishText);

// folder with a backslash appended unless it already ends in one.
Text WithBackslash(const Text& folder);
