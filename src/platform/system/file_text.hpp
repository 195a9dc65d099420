#pragma once
// Reading a whole file into memory.

#include <filesystem>
#include <optional>
#include <string>

namespace vel {

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> readFileText(const std::filesystem::path& file);

}  // namespace vel
