#include "platform/storage/preferences.hpp"

#include "platform/system/atomic_file.hpp"
#include "platform/system/file_text.hpp"
#include "platform/system/json_text.hpp"
#include "platform/system/log.hpp"
#include "platform/system/printable.hpp"

#include <nlohmann/json.hpp>

#include <limits>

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
        if (code && code != std::errc::no_such_file_or_directory && code != std::errc::not_a_directory)
            leaveAlone("it cannot be reached: " + code.message());
        else
            log::debug("no preferences file at {} yet", file_.string());
        return;
    }
    if (!std::filesystem::is_regular_file(status)) {
        leaveAlone("it is not a regular file");
        return;
    }
    const auto size = std::filesystem::file_size(file_, code);
    if (!code && size > kMaxFileBytes) {
        keepAside("it is larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return;
    }
    std::string why;
    const auto text = readFileText(file_, &why, kMaxFileBytes);
    if (!text) {
        // A file that is there but cannot be read may hold good choices: it is not replaced.
        leaveAlone("it " + why);
        return;
    }
    nlohmann::json json;
    try {
        json = parseJsonText(*text, JsonLimits{kMaxDepth, false});
    } catch (const JsonTextError& failure) {
        keepAside(std::string("it is not valid JSON: ") + failure.what());
        return;
    }
    if (!json.is_object()) {
        keepAside(std::string("it holds a JSON ") + json.type_name() + " instead of an object");
        return;
    }
    std::string dropped;
    int droppedCount = 0;
    for (const auto& [key, value] : json.items()) {
        if (const auto number = asInt(value)) {
            values_[key] = *number;
            continue;
        }
        // The first few are named; a file of thousands makes one bounded line.
        if (++droppedCount > kNamedDrops) continue;
        if (!dropped.empty()) dropped += ", ";
        constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
        dropped += printable(nlohmann::json(key).dump(-1, ' ', false, kReplace), 40) + ": " +
                   printable(value.dump(-1, ' ', false, kReplace), 40);
    }
    if (droppedCount > kNamedDrops) dropped += " and " + std::to_string(droppedCount - kNamedDrops) + " more";
    if (!dropped.empty()) {
        // The good entries are kept; the file as it was is kept aside so nothing is lost.
        const auto aside = copyAside();
        log::warn("preferences file {}: ignoring entries that are not integers: {}{}", file_.string(), dropped,
                  aside ? " (the file as it was is kept as " + aside->string() + ")" : "");
    }
}

void Preferences::leaveAlone(std::string_view why) {
    leftAlone_ = true;
    log::warn("preferences file {} cannot be used ({}); playing with default preferences, and the file is "
              "left as it is",
              file_.string(), why);
}

std::filesystem::path Preferences::asideName(int attempt) const {
    std::filesystem::path aside = file_;
    aside += ".damaged";
    if (attempt > 0) aside += "-" + std::to_string(attempt + 1);
    return aside;
}

std::optional<std::filesystem::path> Preferences::copyAside() const {
    // copy_file without overwrite fails on a name already taken: the next one is tried.
    for (int attempt = 0; attempt < kAsideNames; ++attempt) {
        std::error_code code;
        const auto aside = asideName(attempt);
        if (std::filesystem::copy_file(file_, aside, std::filesystem::copy_options::none, code)) return aside;
        if (code != std::errc::file_exists) return std::nullopt;
    }
    return std::nullopt;
}

void Preferences::keepAside(std::string_view why) {
    // A new name for each damaged file: a hard link never replaces an existing one.
    std::error_code code;
    for (int attempt = 0; attempt < kAsideNames; ++attempt) {
        const auto aside = asideName(attempt);
        code.clear();
        std::filesystem::create_hard_link(file_, aside, code);
        if (code == std::errc::file_exists) continue;
        if (code && !std::filesystem::exists(aside)) {
            // No hard links on this file system: a rename to the free name.
            code.clear();
            std::filesystem::rename(file_, aside, code);
        } else if (!code) {
            std::filesystem::remove(file_, code);
        }
        if (!code) {
            log::warn("preferences file {} is damaged ({}); starting with no preferences, the old file is kept as {}",
                      file_.string(), why, aside.string());
            return;
        }
        break;
    }
    log::warn("preferences file {} is damaged ({}); starting with no preferences (could not move it aside: {})",
              file_.string(), why, code ? code.message() : std::string("every spare name is taken"));
}

void Preferences::save() {
    if (leftAlone_) {
        // Said once when the file was found; the values live on in memory.
        dirty_ = true;
        return;
    }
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
