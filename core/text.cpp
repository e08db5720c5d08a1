#include "core/text.h"

#include "core/appstate.h"
#include "core/memory.h"
#include "core/paths.h"

TextBlock emptyTextBlock = {1, 0, {0}};

namespace {

// A block of length + 9 bytes: count, length, text, zero.
TextBlock* NewBlock(int length) {
  TextBlock* b = static_cast<TextBlock*>(MemAlloc(length + 9));
  if (!b) return nullptr;
  b->refCount = 1;
  b->length = length;
  b->text[length] = 0;
  return b;
}

void Release(TextBlock* b) {
  if (--b->refCount == 0) MemFree(b);
}

void CopyBytes(char* destination, const char* source, int count) {
  for (int i = 0; i < count; i++) destination[i] = source[i];
}

int CStringLength(const char* s) { return s ? lstrlenA(s) : 0; }

// A new block holding a then b; the shared empty block when memory fails.
TextBlock* Concat(const char* a, int aLength, const char* b, int bLength) {
  TextBlock* block = NewBlock(aLength + bLength);
  if (!block) {
    emptyTextBlock.refCount++;
    return &emptyTextBlock;
  }
  CopyBytes(block->text, a, aLength);
  CopyBytes(block->text + aLength, b, bLength);
  return block;
}

// Clamps (start, count) to the text the way Mid and Delete do.
void ClampRange(int length, int& start, int& count) {
  if (start < 0) start = 0;
  if (start > length) start = length;
  if (count < 0) count = 0;
  if (count > length - start) count = length - start;
}

// Whether a backslash stands before end; the second byte of a double-byte
// character is none.
bool BackslashBefore(const char* text, int length, int end) {
  for (int i = 0; i < end; i = CharEnd(text, i, length))
    if (text[i] == '\\') return true;
  return false;
}

}  // namespace

Text::Text() : block(&emptyTextBlock) { block->refCount++; }

Text::Text(const Text& other) : block(other.block) { block->refCount++; }

Text::~Text() { Release(block); }

Text Text::Empty() { return Text(); }

Text Text::FromChar(char c) { return Text(Concat(&c, 1, nullptr, 0)); }

Text Text::FromCString(const char* s) { return Text(Concat(s, CStringLength(s), nullptr, 0)); }

Text Text::FromCStringN(const char* s, int count) {
  if (!s) count = 0;
  else if (count < 0) count = lstrlenA(s);
  return Text(Concat(s, count, nullptr, 0));
}

Text operator+(const Text& a, const Text& b) {
  return Text(Concat(a.Data(), a.Length(), b.Data(), b.Length()));
}

Text operator+(const char* a, const Text& b) {
  return Text(Concat(a, CStringLength(a), b.Data(), b.Length()));
}

Text operator+(const Text& a, const char* b) {
  return Text(Concat(a.Data(), a.Length(), b, CStringLength(b)));
}

Text operator+(const Text& a, char c) { return Text(Concat(a.Data(), a.Length(), &c, 1)); }

void Text::Assign(const Text& other) {
  if (other.block == block) return;
  other.block->refCount++;
  Release(block);
  block = other.block;
}

bool Text::SetCString(const char* s) { return SetCStringN(s, -1); }

bool Text::SetCStringN(const char* s, int count) {
  if (!s) count = 0;
  else if (count < 0) count = lstrlenA(s);
  TextBlock* b = NewBlock(count);
  if (!b) return false;
  CopyBytes(b->text, s, count);
  Release(block);
  block = b;
  return true;
}

bool Text::SetNumber(int32_t value) {
  // The magnitude as unsigned, so that -2147483648 is written in full.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char digits[12];
  int n = sizeof digits;
  do {
    digits[--n] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) digits[--n] = '-';
  return SetCStringN(digits + n, static_cast<int>(sizeof digits) - n);
}

bool Text::ReadWindowText(HWND window) {
  int length = GetWindowTextLengthA(window);
  if (length < 0) length = 0;
  TextBlock* b = NewBlock(length);
  if (!b) return false;
  b->text[0] = 0;
  GetWindowTextA(window, b->text, length + 1);
  Release(block);
  block = b;
  ReMeasure();
  return true;
}

char Text::LastChar() const { return block->length ? block->text[block->length - 1] : 0; }

int Text::FindChar(char c) const {
  if (c == 0) return -1;
  for (int i = 0; block->text[i]; i++)
    if (block->text[i] == c) return i;
  return -1;
}

int Text::FindLastChar(char c) const { return FindLastCharBefore(c, block->length); }

int Text::FindLastCharBefore(char c, int n) const {
  if (n > block->length) n = block->length;
  for (int i = n - 1; i >= 0; i--)
    if (block->text[i] == c) return i;
  return -1;
}

bool Text::operator==(const Text& other) const {
  if (other.block == block) return true;
  if (other.block->length != block->length) return false;
  for (int i = 0; i < block->length; i++)
    if (other.block->text[i] != block->text[i]) return false;
  return true;
}

bool Text::operator==(const char* s) const {
  if (CStringLength(s) != block->length) return false;
  for (int i = 0; i < block->length; i++)
    if (s[i] != block->text[i]) return false;
  return true;
}

bool Text::operator==(char c) const { return block->length == 1 && block->text[0] == c; }

int Text::CopyOut(void* destination) const {
  CopyBytes(static_cast<char*>(destination), block->text, block->length);
  return block->length;
}

int Text::CopyOutZ(void* destination) const {
  CopyBytes(static_cast<char*>(destination), block->text, block->length + 1);
  return block->length + 1;
}

void Text::ToWide(WCHAR* destination) const {
  // On a double-byte (or UTF-8) system code page a character of several bytes is
  // one unit: the text ends where the conversion says, not at the byte length.
  int units = 0;
  if (block->length > 0)
    units = MultiByteToWideChar(CP_ACP, 0, block->text, block->length, destination, block->length);
  destination[units] = 0;
}

Text Text::Left(int n) const { return Mid(0, n); }

Text Text::Right(int n) const {
  if (n < 0) n = 0;
  if (n > block->length) n = block->length;
  return Mid(block->length - n, n);
}

Text Text::Mid(int start, int count) const {
  ClampRange(block->length, start, count);
  return Text(Concat(block->text + start, count, nullptr, 0));
}

bool Text::MakeUnique() {
  if (block->refCount <= 1 && block != &emptyTextBlock) return true;
  TextBlock* b = NewBlock(block->length);
  if (!b) return false;
  CopyBytes(b->text, block->text, block->length);
  Release(block);
  block = b;
  return true;
}

bool Text::Resize(int newLength) {
  if (newLength < 0) newLength = 0;
  if (newLength == block->length) return true;
  TextBlock* b;
  if (block->refCount > 1 || block == &emptyTextBlock) {
    b = NewBlock(newLength);
    if (!b) return false;
    CopyBytes(b->text, block->text, newLength < block->length ? newLength : block->length);
    Release(block);
  } else {
    b = static_cast<TextBlock*>(MemRealloc(block, newLength + 9));
    if (!b) return false;
  }
  b->length = newLength;
  b->text[newLength] = 0;
  block = b;
  return true;
}

bool Text::Append(const Text& other) {
  if (other.block->length == 0) return true;
  Text keep(other);  // holds the added bytes even when other is this string
  int oldLength = block->length;
  if (!Resize(oldLength + keep.block->length)) return false;
  CopyBytes(block->text + oldLength, keep.block->text, keep.block->length);
  return true;
}

bool Text::Append(const char* s) {
  int count = CStringLength(s);
  if (count == 0) return true;
  // Bytes from inside this string's own block must survive its reallocation.
  const char* own = reinterpret_cast<const char*>(block);
  if (s >= own && s < own + block->length + 9) return Append(FromCStringN(s, count));
  int oldLength = block->length;
  if (!Resize(oldLength + count)) return false;
  CopyBytes(block->text + oldLength, s, count);
  return true;
}

bool Text::Append(char c) {
  int oldLength = block->length;
  if (!Resize(oldLength + 1)) return false;
  block->text[oldLength] = c;
  return true;
}

bool Text::Delete(int start, int count) {
  ClampRange(block->length, start, count);
  if (count == 0) return true;
  if (!MakeUnique()) return false;
  // The rest of the text and its terminator move left.
  for (int i = start; i + count <= block->length; i++) block->text[i] = block->text[i + count];
  block->length -= count;
  return true;
}

bool Text::UpperCase() {
  if (block->length == 0) return true;
  if (!MakeUnique()) return false;
  CharUpperA(block->text);
  return true;
}

bool Text::TrimLeft() {
  int n = 0;
  while (n < block->length) {
    unsigned char b = static_cast<unsigned char>(block->text[n]);
    if (b < 1 || b > 32) break;
    n++;
  }
  return Delete(0, n);
}

bool Text::TrimRight() {
  int n = block->length;
  while (n > 0 && static_cast<unsigned char>(block->text[n - 1]) <= 32) n--;
  return Resize(n);
}

void Text::ReMeasure() {
  for (int i = 0; i < block->length; i++) {
    if (block->text[i] == 0) {
      if (MakeUnique()) block->length = i;
      return;
    }
  }
}

bool Text::StripPathChars() {
  for (int i = block->length - 1; i >= 0; i--) {
    unsigned char b = static_cast<unsigned char>(block->text[i]);
    bool forbidden = b < 32 || b == '"' || b == '*' || b == '/' || b == '<' || b == '>' || b == '?' || b == '|';
    // A colon stays only where no backslash stands before it (a drive letter's colon).
    if (b == ':' && BackslashBefore(block->text, block->length, i)) forbidden = true;
    if (forbidden && !Delete(i, 1)) return false;
  }
  return true;
}

void Text::WriteWindowText(HWND window) const { SetWindowTextA(window, block->text); }

void Text::WriteItemText(HWND parent, int id) const {
  HWND item = GetDlgItem(parent, id);
  if (item) SetWindowTextA(item, block->text);
}

Text ChooseText(const Text& czechText, const Text& englishText) {
  return czech == 1 ? czechText : englishText;
}

Text WithBackslash(const Text& folder) {
  Text result = folder;
  if (!EndsInSeparator(result)) result += '\\';
  return result;
}
