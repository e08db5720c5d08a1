#include "package/names.h"

#include "core/paths.h"

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameLetters(const char* part, const char* word, int32_t n) {
  for (int32_t i = 0; i < n; i++)
    if (Upper(part[i]) != word[i]) return false;
  return true;
}

// A device name opens the device instead of a file, whatever extension follows
// and with blanks before the extension. COM and LPT also take the superscript
// digits 1, 2 and 3, which are the bytes 0xB9, 0xB2 and 0xB3 in the Western
// code pages (in code page 1250 they are letters no real name ends in).
bool IsDeviceName(const char* part, int32_t n) {
  int32_t base = 0;
  while (base < n && part[base] != '.') base++;
  while (base > 0 && part[base - 1] == ' ') base--;
  if (base == 3)
    return SameLetters(part, "CON", 3) || SameLetters(part, "PRN", 3) || SameLetters(part, "AUX", 3) ||
           SameLetters(part, "NUL", 3);
  if (base != 4 || !(SameLetters(part, "COM", 3) || SameLetters(part, "LPT", 3))) return false;
  unsigned char digit = static_cast<unsigned char>(part[3]);
  return (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

NameFault CheckPart(const char* part, int32_t n) {
  if (n == 0) return kNameEmptyPart;
  if (part[0] == '.' && (n == 1 || (n == 2 && part[1] == '.'))) return kNameDotPart;
  if (part[n - 1] == '.' || part[n - 1] == ' ') return kNameTrailing;
  if (IsDeviceName(part, n)) return kNameDevice;
  return kNameSound;
}

}  // namespace

// Every "\\" and "/" byte ends a part here, also one that a double-byte system
// code page would read as the second byte of a letter: the parts that system
// sees are these joined by such bytes, and no second byte is a dot, a blank, a
// colon or below 32, so a name sound by bytes is sound there too.
NameFault CheckPackageName(const char* name, int32_t length) {
  int32_t partStart = 0;
  for (int32_t i = 0; i <= length; i++) {
    char c = i < length ? name[i] : '\\';
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 32) return kNameControl;
    if (c == ':') return kNameColon;
    if (c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') return kNameReservedChar;
    if (!IsPathSeparator(c)) continue;
    NameFault fault = CheckPart(name + partStart, i - partStart);
    if (fault != kNameSound) return fault;
    partStart = i + 1;
  }
  return kNameSound;
}
