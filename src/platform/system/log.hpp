#pragma once
// Engine log: levelled lines to stderr, optionally also to a file. Safe from any thread.

#include <spdlog/spdlog.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vel::log {

enum class Level { trace, debug, info, warn, error, off };

// Lines are written with control characters escaped (see printable.hpp) and cut after this many
// bytes, whatever the strings in them hold.
inline constexpr std::size_t kMaxLineBytes = 2000;

// Parses "trace", "debug", "info", "warn", "error" or "off"; returns false on anything else.
bool parseLevel(std::string_view text, Level& out);
void setLevel(Level level);
Level level();
// Also write every line to `file` (appended). Returns false, and logs why, if it cannot be opened.
bool addFile(const std::filesystem::path& file);
// Names the logger after the program (spdlog's registry and sinks see it); level, sinks and
// pattern stay.
void setName(const std::string& name);

spdlog::logger& logger();

template <typename... Args>
void trace(spdlog::format_string_t<Args...> fmt, Args&&... args) { logger().trace(fmt, std::forward<Args>(args)...); }
template <typename... Args>
void debug(spdlog::format_string_t<Args...> fmt, Args&&... args) { logger().debug(fmt, std::forward<Args>(args)...); }
template <typename... Args>
void info(spdlog::format_string_t<Args...> fmt, Args&&... args) { logger().info(fmt, std::forward<Args>(args)...); }
template <typename... Args>
void warn(spdlog::format_string_t<Args...> fmt, Args&&... args) { logger().warn(fmt, std::forward<Args>(args)...); }
template <typename... Args>
void error(spdlog::format_string_t<Args...> fmt, Args&&... args) { logger().error(fmt, std::forward<Args>(args)...); }

}  // namespace vel::log
