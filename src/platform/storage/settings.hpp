#pragma once
// Read-only program settings from a JSON file ("//" and "/* */" comments allowed). Keys are dotted
// paths into nested objects: "ads.latency" is {"ads": {"latency": ...}}.
//
// A missing file means every getter returns its fallback. A file that cannot be read or parsed, or
// a key that is present with the wrong type, throws SettingsError with a one-line message naming the
// file and the problem. A key that is absent (or null) is looked up in the defaults (the settings
// the game ships), then returns the fallback.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Settings {
public:
    // No file: all defaults.
    Settings() = default;

    // Limits on a settings file: its size, and how deep its values nest.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 20;
    static constexpr int kMaxDepth = 32;

    static Settings load(const std::filesystem::path& file);
    // Like load, but a file that cannot be read or parsed is one warning ("<problem>; <instead>")
    // and reads as empty, so every key falls back to the defaults.
    static Settings loadOrWarn(const std::filesystem::path& file, std::string_view instead);
    // `source` names the text in error messages (a file name, or "<text>").
    static Settings fromJsonText(std::string_view text, std::string source = "<text>");

    bool has(std::string_view key) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    int getInt(std::string_view key, int fallback = 0) const;       // integers only, in int range
    float getFloat(std::string_view key, float fallback = 0) const;  // any number
    bool getBool(std::string_view key, bool fallback = false) const;
    std::vector<std::string> getStringList(std::string_view key, std::vector<std::string> fallback = {}) const;

    // Where the settings came from ("" when there was no file).
    const std::string& source() const { return source_; }

    // Settings consulted for every key these settings leave out.
    void setDefaults(Settings defaults);

private:
    // The value under a dotted key, or nullptr when absent or null.
    const nlohmann::json* find(std::string_view key) const;
    [[noreturn]] void wrongType(std::string_view key, std::string_view expected, const nlohmann::json& got) const;

    nlohmann::json root_ = nlohmann::json::object();
    std::string source_;
    std::shared_ptr<const Settings> defaults_;
};

}  // namespace vel
