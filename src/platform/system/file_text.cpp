#include "platform/system/file_text.hpp"

#include <fstream>
#include <sstream>

namespace vel {

std::optional<std::string> readFileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

}  // namespace vel
