#pragma once
// Persistent integer preferences kept in a small JSON file ({"key": 12, ...}).
//
// Every change is written at once and replaces the file atomically, so a crash or a kill leaves
// either the previous file or the new one. A link is written through to the file it names (the
// link stays). Each entry is read on its own: one that holds no whole number is dropped (the file
// as it was is copied aside), and a key given twice keeps its last whole number. A damaged file
// (not JSON, a NUL byte, too large, too deeply nested) keeps every entry that still reads whole,
// is logged and kept aside as "<file>.damaged" (then "<file>.damaged-2"... so no earlier copy is
// lost). The file is never written over when it cannot be kept aside, when it is read-only, or
// when it is there but cannot be read: one warning, and the choices live on in memory for the
// session. A write that fails is logged and the value lives on in memory. Safe to use from several
// threads.

#include "platform/storage/preference_entries.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // Every stored key, in order.
    std::vector<std::string> keys() const;
    void deleteKey(std::string_view key);
    void deleteAll();

    const std::filesystem::path& file() const { return file_; }

    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
    static constexpr int kMaxDepth = 16;

private:
    static constexpr int kNamedDrops = 8;    // dropped entries named in the warning
    static constexpr int kAsideNames = 100;  // "<file>.damaged" to "<file>.damaged-100"

    void load();
    // A damaged file: its recovered entries, and the file kept aside (or left as it is).
    void damaged(std::string_view why, PreferenceEntries recovered, bool keptAsItIs);
    void leaveAlone(std::string_view why);
    void keepAsItIs(std::string_view why);
    std::filesystem::path asideName(int attempt) const;
    std::optional<std::filesystem::path> copyAside() const;
    std::optional<std::filesystem::path> moveAside(std::string& why) const;
    // The file's name for messages (and the file a link leads to).
    std::string named() const;
    // Writes the whole map; on failure the file on disk keeps its old content.
    void save();

    std::filesystem::path file_;
    std::filesystem::path target_;  // the file written: `file_`, or where its links lead
    mutable std::mutex mutex_;
    std::map<std::string, int, std::less<>> values_;
    bool dirty_ = false;         // memory differs from the file (a write failed)
    bool lastWriteFailed_ = false;
    bool leftAlone_ = false;     // never written over (unreadable, read-only, or damaged and not kept aside)
};

}  // namespace vel
