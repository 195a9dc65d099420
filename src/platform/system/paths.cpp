/*
 * Works out the per-user folders from the values the caller's lookup returns. A base folder comes
 * from its XDG variable when that holds an absolute path, otherwise from a fixed place under
 * homeDir, and the per-application folders append the name to it. picturesDir goes further: it
 * reads user-dirs.dirs under configHome and lets parseUserDir pick the folder. Nothing here
 * creates a folder or keeps a result between calls, so a changed variable shows at the next call.
 */
#include "platform/system/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace vel {
namespace {

std::optional<std::filesystem::path> absoluteVar(const EnvLookup& env, std::string_view name) {
    auto value = env(name);
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return std::filesystem::path(*value);
}

std::optional<std::string> passwdHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system states no size; 16384 bytes then serve as the buffer. A
    // record that does not fit makes getpwuid_r fail, which gives nullopt.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    // pw_dir points into buffer, so the text is copied before buffer goes away.
    return std::string(found->pw_dir);
}

// One quoted value from a user-dirs.dirs line, starting after the '='; nullopt if malformed.
std::optional<std::string> quotedValue(std::string_view rest) {
    if (rest.empty() || rest.front() != '"') return std::nullopt;
    std::string value;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') return value;
        // A backslash makes the next character literal, so \" puts a quote in the value instead of
        // ending it.
        if (c == '\\' && i + 1 < rest.size()) value += rest[++i];
        else value += c;
    }
    return std::nullopt;  // no closing quote
}

}  // namespace

EnvLookup systemEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        const std::string key(name);
        if (const char* value = std::getenv(key.c_str())) return std::string(value);
        // Only a missing HOME reaches this; an empty one is returned above as set, and homeDir
        // then gives ".".
        if (key == "HOME") return passwdHome();
        return std::nullopt;
    };
}

std::filesystem::path homeDir(const EnvLookup& env) { return absoluteVar(env, "HOME").value_or("."); }

std::filesystem::path configHome(const EnvLookup& env) {
    return absoluteVar(env, "XDG_CONFIG_HOME").value_or(homeDir(env) / ".config");
}

std::filesystem::path dataHome(const EnvLookup& env) {
    return absoluteVar(env, "XDG_DATA_HOME").value_or(homeDir(env) / ".local" / "share");
}

std::filesystem::path cacheHome(const EnvLookup& env) {
    return absoluteVar(env, "XDG_CACHE_HOME").value_or(homeDir(env) / ".cache");
}

std::filesystem::path appConfigDir(const EnvLookup& env, std::string_view app) { return configHome(env) / app; }
std::filesystem::path appCacheDir(const EnvLookup& env, std::string_view app) { return cacheHome(env) / app; }
std::filesystem::path appDataDir(const EnvLookup& env, std::string_view app) { return dataHome(env) / app; }
std::filesystem::path defaultPrefsFile(const EnvLookup& env, std::string_view app) {
    return appConfigDir(env, app) / "prefs.json";
}

std::optional<std::filesystem::path> parseUserDir(std::string_view fileText, std::string_view key,
                                                  const std::filesystem::path& home) {
    std::optional<std::filesystem::path> result;
    std::size_t start = 0;
    // With <=, text that ends in a newline yields one last empty line, which is skipped; start is
    // then size + 1 and the loop ends.
    while (start <= fileText.size()) {
        std::size_t end = fileText.find('\n', start);
        if (end == std::string_view::npos) end = fileText.size();
        std::string_view line = fileText.substr(start, end - start);
        start = end + 1;

        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.substr(0, key.size()) != key) continue;
        line.remove_prefix(key.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        // Requiring '=' here rejects longer names that merely begin with key, such as
        // XDG_PICTURES_DIR_OLD.
        if (line.empty() || line.front() != '=') continue;
        line.remove_prefix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        const auto value = quotedValue(line);
        // A malformed line leaves the result of an earlier one standing.
        if (!value) continue;

        const std::string_view text = *value;
        constexpr std::string_view kHome = "$HOME";
        // The character after $HOME has to be a slash or the end, so $HOMEWORK/a is not taken as
        // home-relative.
        if (text.substr(0, kHome.size()) == kHome &&
            (text.size() == kHome.size() || text[kHome.size()] == '/')) {
            std::string_view rest = text.substr(kHome.size());
            while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
            // Leading slashes were stripped because home / "/a" would drop home and give "/a".
            // "$HOME/a" gives home/a, and "$HOME" or "$HOME/" gives home itself.
            result = rest.empty() ? home : home / std::string(rest);
        } else if (!text.empty() && text.front() == '/') {
            result = std::filesystem::path(std::string(text));
        }
    }
    return result;
}

std::filesystem::path picturesDir(const EnvLookup& env) {
    const std::filesystem::path home = homeDir(env);
    std::ifstream in(configHome(env) / "user-dirs.dirs");
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        if (auto dir = parseUserDir(text.str(), "XDG_PICTURES_DIR", home)) return *dir;
    }
    return home / "Pictures";
}

}  // namespace vel
