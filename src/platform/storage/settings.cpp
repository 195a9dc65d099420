/*
 * Reads a JSON settings file and answers typed lookups by dotted key. Loading either gives a
 * Settings object or throws SettingsError, which loadOrWarn turns into a warning and an empty
 * object. Each getter supplies a converter and a printer to read(), which looks the key up with
 * find(), then tries the attached defaults, then the caller's fallback. A bad value therefore
 * never stops a getter: it is logged once for its key and replaced.
 */
#include "platform/storage/settings.hpp"

#include "platform/system/file_text.hpp"
#include "platform/system/json_text.hpp"
#include "platform/system/log.hpp"
#include "platform/system/printable.hpp"

#include <cmath>
#include <limits>
#include <system_error>

namespace vel {
namespace {

// True when the text holds nothing but whitespace and comments (a template with everything
// commented out), which reads as an empty object.
bool onlyBlankOrComments(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else if (text.substr(i, 2) == "//") {
            const auto end = text.find('\n', i);
            // The scan stops on the newline itself, which the next round skips as whitespace.
            i = end == std::string_view::npos ? text.size() : end;
        } else if (text.substr(i, 2) == "/*") {
            const auto end = text.find("*/", i + 2);
            if (end == std::string_view::npos) return false;
            i = end + 2;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

Settings Settings::load(const std::filesystem::path& file) {
    std::error_code code;
    const auto status = std::filesystem::status(file, code);
    if (!std::filesystem::exists(status)) {
        // A missing file is normal and gives the defaults; another error while looking for it
        // throws, so it is not mistaken for a missing file.
        if (code && code != std::errc::no_such_file_or_directory)
            throw SettingsError("settings file " + file.string() + ": cannot be read: " + code.message());
        log::debug("no settings file at {}; using the defaults", file.string());
        Settings defaults;
        return defaults;
    }
    std::string why;
    const auto text = readFileText(file, &why, kMaxFileBytes);
    if (!text) throw SettingsError("settings file " + file.string() + ": " + why);
    Settings settings = fromJsonText(*text, file.string());
    // Set only after a file was really read; read() reports missing keys only for such objects, so
    // text passed directly to fromJsonText stays quiet about them.
    settings.fromFile_ = true;
    return settings;
}

Settings Settings::loadOrWarn(const std::filesystem::path& file, std::string_view instead) {
    try {
        return load(file);
    } catch (const SettingsError& failure) {
        log::warn("{}; {}", failure.what(), instead);
        Settings none;
        return none;
    }
}

Settings Settings::fromJsonText(std::string_view text, std::string source) {
    Settings settings;
    settings.source_ = std::move(source);
    // JSON needs a value, so text with none is answered before it reaches the parser.
    if (onlyBlankOrComments(text)) return settings;
    try {
        settings.root_ = parseJsonText(text, JsonLimits{kMaxDepth, true});
    } catch (const JsonTextError& failure) {
        throw SettingsError("settings file " + settings.source_ + ": " + failure.what());
    }
    if (!settings.root_.is_object())
        throw SettingsError("settings file " + settings.source_ + ": expected an object at the top, found " +
                            settings.root_.type_name());
    return settings;
}

// Walks one object level per dotted part and ends in one of three ways: value set, wrong set, or
// neither when the key is absent. With "window": 5 in the file, "window.size.width" finds the 5 in
// the first round; in the second, start is 7 and the node is no object, so wrongKey becomes the
// first 6 characters, "window". The pointers lead into root_ and last only as long as it is
// unchanged.
Settings::Found Settings::find(std::string_view key) const {
    Found found;
    const nlohmann::json* node = &root_;
    std::size_t start = 0;
    while (true) {
        const auto dot = key.find('.', start);
        const std::string part(key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (!node->is_object()) {
            found.wrongKey = std::string(key.substr(0, start == 0 ? 0 : start - 1));
            found.wrong = node;
            return found;
        }
        const auto it = node->find(part);
        // A null counts as absent at any level, so it is treated as a missing key and not as a
        // wrong type.
        if (it == node->end() || it->is_null()) return found;
        node = &*it;
        if (dot == std::string_view::npos) {
            found.value = node;
            return found;
        }
        start = dot + 1;
    }
}

namespace {

std::string shownJson(const nlohmann::json& value) {
    return printable(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 37);
}

std::string shownText(std::string_view text) { return shownJson(nlohmann::json(std::string(text))); }

std::string shownList(const std::vector<std::string>& list) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& item : list) array.push_back(item);
    return shownJson(array);
}

template <typename Number>
std::string shownNumber(Number v) {
    return shownJson(nlohmann::json(v));
}

// An infinite bound means that side is open: a minimum of 1 alone gives " of at least 1", and no
// bounds give an empty text. Whole-number bounds go through long long so that they read as 1 and
// not 1.0.
std::string rangeText(SettingRange range, bool integer) {
    auto bound = [integer](double v) {
        return integer ? std::to_string(static_cast<long long>(v)) : shownNumber(v);
    };
    const bool low = std::isfinite(range.min), high = std::isfinite(range.max);
    if (low && high) return " from " + bound(range.min) + " to " + bound(range.max);
    if (low) return " of at least " + bound(range.min);
    if (high) return " of at most " + bound(range.max);
    return "";
}

}  // namespace

void Settings::warnOnce(std::string_view key, const std::string& message) const {
    {
        std::lock_guard lock(warned_->mutex);
        // Inserting and testing in one step under the lock lets just one of several threads log a
        // key; the lock is released before logging.
        if (!warned_->keys.emplace(key).second) return;
    }
    log::warn("{}", message);
}

// The converter returns nullopt for a wrong type or range, which leads to the same replacement as
// a missing key but a different message.
template <typename T, typename Convert, typename Show>
T Settings::read(std::string_view key, const T& fallback, std::string_view expected, const Convert& convert,
                 const Show& show) const {
    const Found found = find(key);
    if (found.value)
        if (std::optional<T> value = convert(*found.value)) return std::move(*value);
    // Resolved before any warning, so the message names the value really used. The defaults object
    // runs the same steps, its own defaults included, and may log a warning of its own.
    T used = defaults_ ? defaults_->read(key, fallback, expected, convert, show) : fallback;
    const std::string file = "settings file " + (source_.empty() ? std::string("<defaults>") : source_);
    if (found.value) {
        warnOnce(key, file + ": \"" + std::string(key) + "\" should be " + std::string(expected) + ", found " +
                          found.value->type_name() + " " + shownJson(*found.value) + "; using " + show(used) + " instead");
    } else if (found.wrong) {
        // Keyed by the parent, so reading "window.width" and "window.height" under a "window" that
        // is a number warns once, not twice.
        warnOnce(found.wrongKey, file + ": \"" + found.wrongKey + "\" should be an object, found " +
                                     found.wrong->type_name() + " " + shownJson(*found.wrong) +
                                     "; the settings under it keep the game's own values");
    } else if (!defaults_ && fromFile_) {
        // With defaults attached, a key left out of the file is expected and is not reported.
        warnOnce(key, file + " has no \"" + std::string(key) + "\"; using " + show(used));
    }
    return used;
}

void Settings::setDefaults(Settings defaults) { defaults_ = std::make_shared<const Settings>(std::move(defaults)); }

// Tells that a non-null value is there, not that it has the right type; a getter may still replace
// it.
bool Settings::has(std::string_view key) const {
    return find(key).value != nullptr || (defaults_ && defaults_->has(key));
}

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
    auto convert = [](const nlohmann::json& v) -> std::optional<std::string> {
        if (!v.is_string()) return std::nullopt;
        return v.get<std::string>();
    };
    return read(key, std::string(fallback), "a string", convert, shownText);
}

int Settings::getInt(std::string_view key, int fallback, SettingRange range) const {
    auto convert = [range](const nlohmann::json& v) -> std::optional<int> {
        std::optional<long long> whole;
        // Tested first because is_number_integer is also true for unsigned values, and one above
        // the int64 range would turn negative when read as signed. Such a value leaves whole empty
        // and is refused.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) whole = static_cast<long long>(u);
        } else if (v.is_number_integer()) {
            whole = v.get<std::int64_t>();
        }
        // The int limits are checked while the value is still a long long, before the narrowing
        // cast. A number written as 3.0 is stored as floating point, so it is refused here too.
        if (!whole || *whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max() ||
            !range.contains(static_cast<double>(*whole)))
            return std::nullopt;
        return static_cast<int>(*whole);
    };
    return read(key, fallback, "a whole number" + rangeText(range, true), convert, shownNumber<int>);
}

float Settings::getFloat(std::string_view key, float fallback, SettingRange range) const {
    auto convert = [range](const nlohmann::json& v) -> std::optional<float> {
        if (!v.is_number()) return std::nullopt;
        const double d = v.get<double>();
        // Checked as a double, since converting one beyond float's range is undefined. Whole
        // numbers such as 2 are accepted as well.
        if (!std::isfinite(d) || d > std::numeric_limits<float>::max() || d < -std::numeric_limits<float>::max() ||
            !range.contains(d))
            return std::nullopt;
        return static_cast<float>(d);
    };
    return read(key, fallback, "a number" + rangeText(range, false), convert, shownNumber<float>);
}

bool Settings::getBool(std::string_view key, bool fallback) const {
    auto convert = [](const nlohmann::json& v) -> std::optional<bool> {
        if (!v.is_boolean()) return std::nullopt;
        return v.get<bool>();
    };
    return read(key, fallback, "true or false", convert, shownNumber<bool>);
}

std::vector<std::string> Settings::getStringList(std::string_view key, std::vector<std::string> fallback) const {
    auto convert = [](const nlohmann::json& v) -> std::optional<std::vector<std::string>> {
        if (!v.is_array()) return std::nullopt;
        std::vector<std::string> out;
        for (const auto& item : v) {
            // One item that is no string rejects the whole list, so callers never get a partial
            // one; an empty list is valid and does not bring in the fallback.
            if (!item.is_string()) return std::nullopt;
            out.push_back(item.get<std::string>());
        }
        return out;
    };
    return read(key, fallback, "a list of strings", convert, shownList);
}

}  // namespace vel
