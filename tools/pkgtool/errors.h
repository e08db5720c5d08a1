// pkgtool's failures: one exception type whose message is the one line the user sees.
#pragma once

#include <stdexcept>
#include <string>

struct ToolError : std::runtime_error {
  explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] inline void Fail(const std::string& message) { throw ToolError(message); }
