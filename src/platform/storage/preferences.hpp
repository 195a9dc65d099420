#pragma once
// Persistent integer preferences kept in a small JSON file ({"key": 12, ...}).
//
// Every change is written at once and replaces the file atomically, so a crash or a kill leaves
// either the previous file or the new one. A damaged file reads as empty, is logged and kept aside
// as "<file>.damaged"; a write that fails is logged and the value lives on in memory for the session.
// Safe to use from several threads.

#include <filesystem>
#include <map>
#include <mutex>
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

private:
    void load();
    void keepAside(std::string_view why);
    // Writes the whole map; on failure the file on disk keeps its old content.
    void save();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::map<std::string, int, std::less<>> values_;
    bool dirty_ = false;         // memory differs from the file (a write failed)
    bool lastWriteFailed_ = false;
};

}  // namespace vel
