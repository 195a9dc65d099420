#include "platform/storage/settings.hpp"

#include "platform/storage/atomic_file.hpp"
#include "platform/system/log.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace vel {
namespace {

// A message on one line, without nlohmann's "[json.exception.parse_error.101] " tag.
std::string oneLine(std::string text) {
    if (!text.empty() && text.front() == '[') {
        if (const auto close = text.find("] "); close != std::string::npos) text.erase(0, close + 2);
    }
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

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
    if (!std::filesystem::is_regular_file(status))
        throw SettingsError("settings file " + file.string() + ": not a regular file");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw SettingsError("settings file " + file.string() + ": cannot be opened: " +
                            errnoText(errno));
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw SettingsError("settings file " + file.string() + ": cannot be read");
    return fromJsonText(text, file.string());
}

Settings Settings::fromJsonText(std::string_view text, std::string source) {
    Settings settings;
    settings.source_ = std::move(source);
    if (onlyBlankOrComments(text)) return settings;
    try {
        settings.root_ = nlohmann::json::parse(text, nullptr, true, true);
    } catch (const nlohmann::json::parse_error& failure) {
        throw SettingsError("settings file " + settings.source_ + ": " + oneLine(failure.what()));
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
    std::string shown = got.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    throw SettingsError("settings file " + (source_.empty() ? std::string("<defaults>") : source_) + ": \"" +
                        std::string(key) + "\" should be " + std::string(expected) + ", found " + got.type_name() +
                        " " + oneLine(shown));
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
