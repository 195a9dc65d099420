#pragma once
// Persistent integer preferences kept in a small JSON file ({"key": 12, ...}).
//
// Every change is written at once and replaces the file atomically, so a crash or a kill leaves
// either the previous file or the new one. A damaged file (not JSON, a NUL byte, too large, too
// deeply nested) reads as empty, is logged and kept aside as "<file>.damaged" (then
// "<file>.damaged-2"... so no earlier copy is lost). A file that is there but cannot be read is
// logged once and left alone: the game plays with defaults and never writes over it. A write that
// fails is logged and the value lives on in memory for the session. Safe to use from several threads.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

class Preferences {
public:
    // Reads `file` if it exists; the file and its folder are created on the first write.
    explicit Preferences(std::filesystem::path file);

    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The stored value, or `fallback` when the key is missing.
    int getInt(std::string_view key, int fallback = 0) const;
    void setInt(std::string_view key, int value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    const std::filesystem::path& file() const { return file_; }

    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
    static constexpr int kMaxDepth = 16;

private:
    static constexpr int kNamedDrops = 8;    // dropped entries named in the warning
    static constexpr int kAsideNames = 100;  // "<file>.damaged" to "<file>.damaged-100"

    void load();
    void keepAside(std::string_view why);
    void leaveAlone(std::string_view why);
    std::filesystem::path asideName(int attempt) const;
    std::optional<std::filesystem::path> copyAside() const;
    // Writes the whole map; on failure the file on disk keeps its old content.
    void save();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::map<std::string, int, std::less<>> values_;
    bool dirty_ = false;         // memory differs from the file (a write failed)
    bool lastWriteFailed_ = false;
    bool leftAlone_ = false;     // the file could not be read: never written over
};

}  // namespace vel
