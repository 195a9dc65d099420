/*
 * Follows the /proc/self/exe link and gives nullopt when it is unreadable, empty or not absolute.
 */
#include "platform/system/executable.hpp"

namespace vel {

std::optional<std::filesystem::path> executablePath() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty() || !self.is_absolute()) return std::nullopt;
    return self;
}

}  // namespace vel
