#pragma once
// Read-only program settings from a JSON file ("//" and "/* */" comments allowed). Keys are dotted
// paths into nested objects: "ads.latency" is {"ads": {"latency": ...}}.
//
// A file that cannot be read or parsed throws SettingsError from load (loadOrWarn makes that one
// warning). Reading a key never throws: each key is looked up on its own, and a value of the wrong
// type, or a number outside the range the reader allows, counts as left out: one warning naming
// the file, the key, what was found and the value used instead. A key left out (or null) is looked
// up in the defaults (the settings the game ships), then takes the reader's built-in value; a key
// that a loaded file at the bottom of that chain lacks is one warning too.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The numbers a reader accepts for a key, both ends included.
struct SettingRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool contains(double v) const { return v >= min && v <= max; }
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
    // `source` names the text in warnings (a file name, or "<text>").
    static Settings fromJsonText(std::string_view text, std::string source = "<text>");

    bool has(std::string_view key) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    int getInt(std::string_view key, int fallback = 0, SettingRange range = {}) const;
    float getFloat(std::string_view key, float fallback = 0, SettingRange range = {}) const;  // any number
    bool getBool(std::string_view key, bool fallback = false) const;
    std::vector<std::string> getStringList(std::string_view key, std::vector<std::string> fallback = {}) const;

    // Where the settings came from ("" when there was no file).
    const std::string& source() const { return source_; }

    // Settings consulted for every key these settings leave out.
    void setDefaults(Settings defaults);

private:
    struct Found {
        const nlohmann::json* value = nullptr;  // the value, when present and not null
        std::string wrongKey;                   // a part of the key that holds no object, when one does
        const nlohmann::json* wrong = nullptr;
    };
    Found find(std::string_view key) const;

    // The value of `key` made by `convert` (nullopt: not a usable value), else the defaults', else
    // `fallback`; `expected` and `show` word the warning.
    template <typename T, typename Convert, typename Show>
    T read(std::string_view key, const T& fallback, std::string_view expected, const Convert& convert,
           const Show& show) const;
    void warnOnce(std::string_view key, const std::string& message) const;

    nlohmann::json root_ = nlohmann::json::object();
    std::string source_;
    bool fromFile_ = false;  // loaded from a file: a key it lacks is worth a warning
    std::shared_ptr<const Settings> defaults_;
    struct Warned {
        std::mutex mutex;
        std::set<std::string, std::less<>> keys;
    };
    std::shared_ptr<Warned> warned_ = std::make_shared<Warned>();  // keys already warned about
};

}  // namespace vel
