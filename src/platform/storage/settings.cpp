#include "platform/storage/settings.hpp"

#include "platform/system/file_text.hpp"
#include "platform/system/json_text.hpp"
#include "platform/system/log.hpp"
#include "platform/system/printable.hpp"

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
        if (code && code != std::errc::no_such_file_or_directory)
            throw SettingsError("settings file " + file.string() + ": cannot be read: " + code.message());
        log::debug("no settings file at {}; using the defaults", file.string());
        Settings defaults;
        return defaults;
    }
    std::string why;
    const auto text = readFileText(file, &why, kMaxFileBytes);
    if (!text) throw SettingsError("settings file " + file.string() + ": " + why);
    return fromJsonText(*text, file.string());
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

const nlohmann::json* Settings::find(std::string_view key) const {
    const nlohmann::json* node = &root_;
    std::size_t start = 0;
    while (true) {
        const auto dot = key.find('.', start);
        const std::string part(key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (!node->is_object()) wrongType(key.substr(0, start == 0 ? 0 : start - 1), "an object", *node);
        const auto it = node->find(part);
        if (it == node->end() || it->is_null()) return nullptr;
        node = &*it;
        if (dot == std::string_view::npos) return node;
        start = dot + 1;
    }
}

void Settings::wrongType(std::string_view key, std::string_view expected, const nlohmann::json& got) const {
    const std::string shown = got.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    throw SettingsError("settings file " + (source_.empty() ? std::string("<defaults>") : source_) + ": \"" +
                        std::string(key) + "\" should be " + std::string(expected) + ", found " + got.type_name() +
                        " " + printable(shown, 37));
}

void Settings::setDefaults(Settings defaults) { defaults_ = std::make_shared<const Settings>(std::move(defaults)); }

bool Settings::has(std::string_view key) const { return find(key) != nullptr || (defaults_ && defaults_->has(key)); }

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
    const auto* value = find(key);
    if (!value) return defaults_ ? defaults_->getString(key, fallback) : std::string(fallback);
    if (!value->is_string()) wrongType(key, "a string", *value);
    return value->get<std::string>();
}

int Settings::getInt(std::string_view key, int fallback) const {
    const auto* value = find(key);
    if (!value) return defaults_ ? defaults_->getInt(key, fallback) : fallback;
    if (value->is_number_unsigned()) {
        const auto v = value->get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(v);
    } else if (value->is_number_integer()) {
        const auto v = value->get<std::int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return static_cast<int>(v);
    }
    wrongType(key, "an integer within the int range", *value);
}

float Settings::getFloat(std::string_view key, float fallback) const {
    const auto* value = find(key);
    if (!value) return defaults_ ? defaults_->getFloat(key, fallback) : fallback;
    if (!value->is_number()) wrongType(key, "a number", *value);
    const double v = value->get<double>();
    if (v > std::numeric_limits<float>::max() || v < -std::numeric_limits<float>::max())
        wrongType(key, "a number within the float range", *value);
    return static_cast<float>(v);
}

bool Settings::getBool(std::string_view key, bool fallback) const {
    const auto* value = find(key);
    if (!value) return defaults_ ? defaults_->getBool(key, fallback) : fallback;
    if (!value->is_boolean()) wrongType(key, "true or false", *value);
    return value->get<bool>();
}

std::vector<std::string> Settings::getStringList(std::string_view key, std::vector<std::string> fallback) const {
    const auto* value = find(key);
    if (!value) return defaults_ ? defaults_->getStringList(key, fallback) : fallback;
    if (!value->is_array()) wrongType(key, "a list of strings", *value);
    std::vector<std::string> out;
    for (const auto& item : *value) {
        if (!item.is_string()) wrongType(key, "a list of strings", *value);
        out.push_back(item.get<std::string>());
    }
    return out;
}

}  // namespace vel
