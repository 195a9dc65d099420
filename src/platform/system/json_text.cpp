#include "platform/system/json_text.hpp"

#include <string>

namespace vel {

namespace {

std::string position(std::string_view text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n')
            ++line, column = 1;
        else
            ++column;
    }
    return "at line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where the nesting first goes past `maxDepth`, or npos. Strings and comments are skipped the
// way the parser reads them, so on any text the parser accepts up to that point the two agree.
std::size_t tooDeepAt(std::string_view text, int maxDepth) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const auto end = text.find("*/", i + 2);
            if (end == std::string_view::npos) return std::string_view::npos;
            i = end + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// nlohmann's message without its "[json.exception.parse_error.101] parse error " prefix.
std::string plainMessage(std::string message) {
    if (!message.empty() && message.front() == '[') {
        if (const auto close = message.find("] "); close != std::string::npos) message.erase(0, close + 2);
    }
    if (const auto at = message.find("at line "); at != std::string::npos) message.erase(0, at);
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    return message;
}

}  // namespace

nlohmann::json parseJsonText(std::string_view text, const JsonLimits& limits) {
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        throw JsonTextError(position(text, nul) + ": a NUL byte");
    if (const auto deep = tooDeepAt(text, limits.maxDepth); deep != std::string_view::npos)
        throw JsonTextError(position(text, deep) + ": nested deeper than " + std::to_string(limits.maxDepth) +
                            " levels");
    try {
        return nlohmann::json::parse(text.begin(), text.end(), nullptr, true, limits.comments);
    } catch (const nlohmann::json::exception& failure) {
        // Syntax errors, and numbers too large for a double.
        throw JsonTextError(plainMessage(failure.what()));
    }
}

}  // namespace vel
