#pragma once
// Reading a whole file into memory: only regular files (a FIFO or a device would block or never
// end), and no more than a given number of bytes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vel {

// Files larger than this are refused unless the caller allows more.
inline constexpr std::uintmax_t kDefaultMaxFileBytes = std::uintmax_t{64} << 20;

// The file's bytes, or nothing when it is missing, not a regular file, larger than `maxBytes`,
// or cannot be opened or read; then `error` (when given) says which, in a few words.
std::optional<std::string> readFileText(const std::filesystem::path& file, std::string* error = nullptr,
                                        std::uintmax_t maxBytes = kDefaultMaxFileBytes);

}  // namespace vel
