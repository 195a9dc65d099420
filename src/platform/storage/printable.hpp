#pragma once
// Untrusted text made safe for a log line.

#include <cstddef>
#include <string>
#include <string_view>

namespace vel {

// `text` with control bytes written as \xNN, cut after `maxBytes` bytes (marked with "...").
std::string printable(std::string_view text, std::size_t maxBytes = 80);

}  // namespace vel
