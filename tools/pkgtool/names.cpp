#include "tools/pkgtool/names.h"

#include <stdint.h>
#include <stdio.h>

#include <map>

#include "hostwin/codepage.h"

namespace {

// Unicode to code page 1250 for the characters the code page defines (the
// table's undefined bytes map to themselves and are left out).
const std::map<uint32_t, char>& ReverseTable() {
  static const std::map<uint32_t, char> table = [] {
    std::map<uint32_t, char> t;
    for (int b = 0; b < 256; b++) {
      uint32_t u = kCp1250ToUnicode[b];
      if (b >= 0x80 && b < 0xA0 && u == static_cast<uint32_t>(b)) continue;
      t[u] = static_cast<char>(b);
    }
    return t;
  }();
  return table;
}

std::string CodePointName(uint32_t u) {
  char s[16];
  snprintf(s, sizeof s, "U+%04X", u);
  return s;
}

}  // namespace

bool Utf8ToCp1250(const std::string& utf8, std::string* cp1250, std::string* problem) {
  cp1250->clear();
  const auto& table = ReverseTable();
  size_t i = 0;
  while (i < utf8.size()) {
    uint8_t c = static_cast<uint8_t>(utf8[i]);
    uint32_t u;
    int extra;
    if (c < 0x80) u = c, extra = 0;
    else if ((c & 0xE0) == 0xC0) u = c & 0x1F, extra = 1;
    else if ((c & 0xF0) == 0xE0) u = c & 0x0F, extra = 2;
    else if ((c & 0xF8) == 0xF0) u = c & 0x07, extra = 3;
    else {
      *problem = "not valid UTF-8";
      return false;
    }
    if (i + extra >= utf8.size()) {
      *problem = "not valid UTF-8";
      return false;
    }
    for (int k = 1; k <= extra; k++) {
      uint8_t t = static_cast<uint8_t>(utf8[i + k]);
      if ((t & 0xC0) != 0x80) {
        *problem = "not valid UTF-8";
        return false;
      }
      u = (u << 6) | (t & 0x3F);
    }
    static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (u < kMin[extra] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
      *problem = "not valid UTF-8";
      return false;
    }
    auto it = table.find(u);
    if (it == table.end()) {
      *problem = "character " + CodePointName(u) + " is not in code page 1250";
      return false;
    }
    cp1250->push_back(it->second);
    i += 1 + extra;
  }
  return true;
}

std::string Cp1250ToUtf8(const std::string& cp1250) {
  std::string out;
  for (char ch : cp1250) {
    uint32_t u = kCp1250ToUnicode[static_cast<uint8_t>(ch)];
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

std::string NameFaultText(NameFault fault) {
  switch (fault) {
    case kNameSound: return std::string();
    case kNameEmptyPart: return "an empty name or folder name";
    case kNameDotPart: return "a name . or ..";
    case kNameColon: return "a colon (a drive or a stream) in a name";
    case kNameControl: return "a control character in a name";
    case kNameReservedChar: return "a character that Windows does not allow in names (< > \" | ? *)";
    case kNameTrailing: return "a name that ends in a dot or a space, which Windows strips";
    case kNameDevice: return "a device name of Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9)";
  }
  return "an unsafe name";
}

std::string WindowsNameProblem(const std::string& component) {
  if (component.find('\\') != std::string::npos) return "a backslash in a name";
  return NameFaultText(CheckPackageName(component.data(), static_cast<int32_t>(component.size())));
}

std::string FoldCase(const std::string& cp1250) {
  std::string out = cp1250;
  for (char& ch : out) ch = static_cast<char>(kCp1250Upper[static_cast<uint8_t>(ch)]);
  return out;
}
