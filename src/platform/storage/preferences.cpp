#include "platform/storage/preferences.hpp"

#include "platform/storage/atomic_file.hpp"
#include "platform/system/log.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fstream>
#include <limits>
#include <iterator>

namespace vel {
namespace {

// Keys must survive the trip through JSON, which only holds UTF-8 text.
bool isStorableKey(std::string_view key) {
    try {
        (void)nlohmann::json(std::string(key)).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

std::optional<int> asInt(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        // Signed and unsigned both land here; keep only values an int holds.
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(v);
            return std::nullopt;
        }
        const auto v = value.get<std::int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return static_cast<int>(v);
    }
    return std::nullopt;
}

}  // namespace

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
    std::lock_guard lock(mutex_);
    load();
}

void Preferences::load() {
    const auto dir = file_.parent_path().empty() ? std::filesystem::path(".") : file_.parent_path();
    removeStaleTempFiles(dir, file_.filename().string());

    std::error_code code;
    const auto status = std::filesystem::status(file_, code);
    if (code || !std::filesystem::exists(status)) {
        if (code && code != std::errc::no_such_file_or_directory)
            log::warn("preferences file {} cannot be read ({}); starting with no preferences", file_.string(),
                      code.message());
        else
            log::debug("no preferences file at {} yet", file_.string());
        return;
    }
    if (!std::filesystem::is_regular_file(status)) {
        log::warn("preferences file {} is not a regular file; starting with no preferences", file_.string());
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        keepAside("it cannot be opened: " + errnoText(errno));
        return;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        keepAside("it cannot be read: " + errnoText(errno));
        return;
    }
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        keepAside("it is not valid JSON");
        return;
    }
    if (!json.is_object()) {
        keepAside(std::string("it holds a JSON ") + json.type_name() + " instead of an object");
        return;
    }
    std::string dropped;
    for (const auto& [key, value] : json.items()) {
        if (const auto number = asInt(value)) {
            values_[key] = *number;
        } else {
            if (!dropped.empty()) dropped += ", ";
            constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
            dropped += nlohmann::json(key).dump(-1, ' ', false, kReplace) + ": " + value.dump(-1, ' ', false, kReplace);
        }
    }
    if (!dropped.empty()) {
        // The good entries are kept; the file as it was is kept aside so nothing is lost.
        std::error_code copyCode;
        std::filesystem::path aside = file_;
        aside += ".damaged";
        std::filesystem::copy_file(file_, aside, std::filesystem::copy_options::overwrite_existing, copyCode);
        log::warn("preferences file {}: ignoring entries that are not integers: {}{}", file_.string(), dropped,
                  copyCode ? "" : " (the file as it was is kept as " + aside.string() + ")");
    }
}

void Preferences::keepAside(std::string_view why) {
    std::filesystem::path aside = file_;
    aside += ".damaged";
    std::error_code code;
    std::filesystem::rename(file_, aside, code);
    if (code)
        log::warn("preferences file {} is damaged ({}); starting with no preferences (could not move it aside: {})",
                  file_.string(), why, code.message());
    else
        log::warn("preferences file {} is damaged ({}); starting with no preferences, the old file is kept as {}",
                  file_.string(), why, aside.string());
}

void Preferences::save() {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : values_) json[key] = value;
    const std::string text = json.dump(2) + "\n";
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());

    std::string error;
    bool ok = true;
    const auto dir = file_.parent_path();
    if (!dir.empty()) {
        std::error_code code;
        std::filesystem::create_directories(dir, code);
        if (code) {
            ok = false;
            error = "cannot create the folder " + dir.string() + ": " + code.message();
        }
    }
    if (ok) ok = replaceFileAtomically(file_, bytes, error);

    dirty_ = !ok;
    if (ok) {
        if (lastWriteFailed_) log::info("preferences saved to {} again", file_.string());
        lastWriteFailed_ = false;
        return;
    }
    // One warning per run of failures; the rest go to the debug level.
    if (!lastWriteFailed_)
        log::warn("cannot save preferences to {} ({}); the values are kept for this session", file_.string(), error);
    else
        log::debug("cannot save preferences to {} ({})", file_.string(), error);
    lastWriteFailed_ = true;
}

int Preferences::getInt(std::string_view key, int fallback) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void Preferences::setInt(std::string_view key, int value) {
    if (!isStorableKey(key)) {
        log::warn("preference key is not valid UTF-8 text; the value {} is not stored", value);
        return;
    }
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it != values_.end() && it->second == value && !dirty_) return;
    if (it != values_.end())
        it->second = value;
    else
        values_.emplace(std::string(key), value);
    save();
}

bool Preferences::hasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

void Preferences::deleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end() && !dirty_) return;
    if (it != values_.end()) values_.erase(it);
    save();
}

void Preferences::deleteAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
    save();
}

}  // namespace vel
