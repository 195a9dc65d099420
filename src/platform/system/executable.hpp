#pragma once
// Where the running program's own file is, so that it can find what is installed beside it.

#include <filesystem>
#include <optional>

namespace vel {

// The absolute path of the running executable (links resolved); nullopt where the system does not say.
std::optional<std::filesystem::path> executablePath();

}  // namespace vel
