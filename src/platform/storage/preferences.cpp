#include "platform/storage/preferences.hpp"

#include "platform/storage/preference_entries.hpp"

#include "platform/system/atomic_file.hpp"
#include "platform/system/file_text.hpp"
#include "platform/system/json_text.hpp"
#include "platform/system/log.hpp"

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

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

// The file a path names once its links are followed (each hop relative to the link's folder), or
// nullopt with the reason. A path that does not exist (yet) is its own target.
std::optional<std::filesystem::path> linkTarget(std::filesystem::path file, std::string& why) {
    constexpr int kMaxHops = 40;
    for (int hop = 0; hop < kMaxHops; ++hop) {
        std::error_code code;
        const auto status = std::filesystem::symlink_status(file, code);
        if (code || !std::filesystem::is_symlink(status)) return file;
        const auto to = std::filesystem::read_symlink(file, code);
        if (code) {
            why = "its link cannot be read: " + code.message();
            return std::nullopt;
        }
        file = to.is_absolute() ? to : file.parent_path() / to;
    }
    why = "its links go round in a loop";
    return std::nullopt;
}

// A file nobody may write to, or this process may not: the player's choice to keep it as it is.
bool readOnly(const std::filesystem::path& file, const struct stat& status) {
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(file.c_str(), W_OK) != 0;
}

}  // namespace

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)), target_(file_) {
    std::lock_guard lock(mutex_);
    load();
}

std::string Preferences::named() const {
    if (target_ == file_) return file_.string();
    return file_.string() + " (a link to " + target_.string() + ")";
}

void Preferences::load() {
    std::string why;
    const auto target = linkTarget(file_, why);
    if (!target) {
        leaveAlone(why);
        return;
    }
    target_ = *target;
    const auto dir = target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path();
    removeStaleTempFiles(dir, target_.filename().string());

    std::error_code code;
    const auto status = std::filesystem::status(target_, code);
    if (code || !std::filesystem::exists(status)) {
        if (code && code != std::errc::no_such_file_or_directory && code != std::errc::not_a_directory)
            leaveAlone("it cannot be reached: " + code.message());
        else
            log::debug("no preferences file at {} yet", named());
        return;
    }
    if (!std::filesystem::is_regular_file(status)) {
        leaveAlone("it is not a regular file");
        return;
    }
    struct stat info {};
    const bool keptAsItIs = ::stat(target_.c_str(), &info) == 0 && readOnly(target_, info);
    const auto size = std::filesystem::file_size(target_, code);
    if (!code && size > kMaxFileBytes) {
        damaged("it is larger than " + std::to_string(kMaxFileBytes) + " bytes", {}, keptAsItIs);
        return;
    }
    const auto text = readFileText(target_, &why, kMaxFileBytes);
    if (!text) {
        // A file that is there but cannot be read may hold good choices: it is not replaced.
        leaveAlone("it " + why);
        return;
    }
    try {
        if (!parseJsonText(*text, JsonLimits{kMaxDepth, false}).is_object()) {
            damaged("it holds no JSON object", recoverEntries(*text), keptAsItIs);
            return;
        }
    } catch (const JsonTextError& failure) {
        damaged(std::string("it is not valid JSON: ") + failure.what(), recoverEntries(*text), keptAsItIs);
        return;
    }
    PreferenceEntries entries = entriesOfObject(*text);
    values_ = std::move(entries.values);
    if (keptAsItIs) {
        keepAsItIs("it is read-only");
    }
    if (entries.dropped.empty()) return;
    // The first few are named; a file of thousands makes one bounded line.
    const auto shown = static_cast<std::size_t>(kNamedDrops);
    std::string dropped;
    for (std::size_t i = 0; i < entries.dropped.size() && i < shown; ++i)
        dropped += (i ? ", " : "") + entries.dropped[i];
    if (entries.dropped.size() > shown) dropped += " and " + std::to_string(entries.dropped.size() - shown) + " more";
    if (leftAlone_) {
        log::warn("preferences file {}: ignoring entries that are not whole numbers: {}", named(), dropped);
        return;
    }
    // The good entries are kept; the file as it was is kept aside so nothing is lost, or, when
    // it cannot be, the file is never written over.
    const auto aside = copyAside();
    log::warn("preferences file {}: ignoring entries that are not whole numbers: {}{}", named(), dropped,
              aside ? " (the file as it was is kept as " + aside->string() + ")"
                    : "; it could not be copied aside, so it is left as it is and choices made now last for this "
                      "session");
    if (!aside) leftAlone_ = true;
}

void Preferences::leaveAlone(std::string_view why) {
    leftAlone_ = true;
    log::warn("preferences file {} cannot be used ({}); playing with default preferences, and the file is "
              "left as it is",
              named(), why);
}

void Preferences::keepAsItIs(std::string_view why) {
    leftAlone_ = true;
    log::warn("preferences file {} is left as it is ({}); choices made now last for this session", named(), why);
}

std::filesystem::path Preferences::asideName(int attempt) const {
    std::filesystem::path aside = target_;
    aside += ".damaged";
    if (attempt > 0) aside += "-" + std::to_string(attempt + 1);
    return aside;
}

std::optional<std::filesystem::path> Preferences::copyAside() const {
    // copy_file without overwrite fails on a name already taken: the next one is tried.
    for (int attempt = 0; attempt < kAsideNames; ++attempt) {
        std::error_code code;
        const auto aside = asideName(attempt);
        if (std::filesystem::copy_file(target_, aside, std::filesystem::copy_options::none, code)) return aside;
        if (code != std::errc::file_exists) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> Preferences::moveAside(std::string& why) const {
    // A new name for each damaged file: a hard link never replaces an existing one.
    std::error_code code;
    for (int attempt = 0; attempt < kAsideNames; ++attempt) {
        const auto aside = asideName(attempt);
        code.clear();
        std::filesystem::create_hard_link(target_, aside, code);
        if (code == std::errc::file_exists) continue;
        if (code && !std::filesystem::exists(aside)) {
            // No hard links on this file system: a rename to the free name.
            code.clear();
            std::filesystem::rename(target_, aside, code);
        } else if (!code) {
            std::filesystem::remove(target_, code);
        }
        if (!code) return aside;
        why = code.message();
        return std::nullopt;
    }
    why = "every spare name is taken";
    return std::nullopt;
}

void Preferences::damaged(std::string_view why, PreferenceEntries recovered, bool keptAsItIs) {
    values_ = std::move(recovered.values);
    const std::string kept = values_.empty()       ? std::string("nothing in it reads whole")
                             : values_.size() == 1 ? std::string("the one entry that still reads whole is kept")
                                                   : std::to_string(values_.size()) + " entries that still read whole are kept";
    if (keptAsItIs) {
        keepAsItIs(std::string(why) + ", and read-only; " + kept);
        return;
    }
    std::string failure;
    const auto aside = moveAside(failure);
    if (!aside) {
        // Where it cannot be kept aside it is never written over: it may be all the player has.
        leftAlone_ = true;
        log::warn("preferences file {} is damaged ({}); {}; it could not be kept aside ({}), so it is left as it is "
                  "and choices made now last for this session",
                  named(), why, kept, failure);
        return;
    }
    log::warn("preferences file {} is damaged ({}); {}; the old file is kept as {}", named(), why, kept,
              aside->string());
    // What was recovered is saved at once, so the next start finds it.
    if (!values_.empty()) save();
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
    const auto dir = target_.parent_path();
    if (!dir.empty()) {
        std::error_code code;
        std::filesystem::create_directories(dir, code);
        if (code) {
            ok = false;
            error = "cannot create the folder " + dir.string() + ": " + code.message();
        }
    }
    if (ok) ok = replaceFileAtomically(target_, bytes, error);

    dirty_ = !ok;
    if (ok) {
        if (lastWriteFailed_) log::info("preferences saved to {} again", named());
        lastWriteFailed_ = false;
        return;
    }
    // One warning per run of failures; the rest go to the debug level.
    if (!lastWriteFailed_)
        log::warn("cannot save preferences to {} ({}); the values are kept for this session", named(), error);
    else
        log::debug("cannot save preferences to {} ({})", named(), error);
    lastWriteFailed_ = true;
}

std::vector<std::string> Preferences::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [key, value] : values_) out.push_back(key);
    return out;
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
