#pragma once
// Untrusted text made safe for a log line. The log applies this to every line it writes; callers
// use it too, with a tighter length, for one value inside a message.

#include <cstddef>
#include <string>
#include <string_view>

namespace vel {

// `text` with control characters (C0, DEL, C1) and bytes that are not UTF-8 written as \xNN, cut
// after `maxBytes` bytes of `text` at a character boundary (marked with "...").
std::string printable(std::string_view text, std::size_t maxBytes = 80);

}  // namespace vel
