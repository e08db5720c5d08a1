// File names: the package holds them in code page 1250 with backslashes; the
// host's are UTF-8.
#pragma once

#include <string>

#include "package/names.h"

// UTF-8 to code page 1250. False (why in *problem) when the text is not valid
// UTF-8 or holds a character that the code page lacks.
bool Utf8ToCp1250(const std::string& utf8, std::string* cp1250, std::string* problem);

// Code page 1250 to UTF-8 (for printing package names).
std::string Cp1250ToUtf8(const std::string& cp1250);

// The package name rule's fault in words; empty for kNameSound.
std::string NameFaultText(NameFault fault);

// Why a component of a package name (code page 1250, between backslashes) cannot
// become a Windows file name, or empty when it can.
std::string WindowsNameProblem(const std::string& component);

// Upper-case form of a code page 1250 name, for spotting names that a Windows
// file system would not tell apart.
std::string FoldCase(const std::string& cp1250);
