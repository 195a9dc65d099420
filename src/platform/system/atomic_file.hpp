#pragma once
// Crash-safe file writes: the bytes go to a hidden temporary file in the target's directory, are
// flushed to disk, and only then take the target's name, so a reader sees the old file or the new
// one, never a part of either.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace vel {

// Writes `bytes` to a new, uniquely named hidden file in `dir` (".<forName>.tmp-<pid>-<n>"), flushed
// with fsync. Returns its path, or nullopt with the reason in `error`; on failure nothing is left.
std::optional<std::filesystem::path> writeTempFile(const std::filesystem::path& dir, std::string_view forName,
                                                   std::span<const std::uint8_t> bytes, std::string& error);

// Replaces `file` with `bytes` (temp file, fsync, rename, fsync of the directory). The directory
// must exist. On failure the old file is untouched, no temporary file is left and `error` says why.
bool replaceFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                           std::string& error);

// Flushes a directory's entries (a rename or link in it) to disk. Best effort.
void syncDirectory(const std::filesystem::path& dir);

// Removes temporary files for `forName` in `dir` left by processes that no longer run (a crash
// between writing and renaming).
void removeStaleTempFiles(const std::filesystem::path& dir, std::string_view forName);

// errno as text, safe from any thread.
std::string errnoText(int error);

}  // namespace vel
