#pragma once
// Where the program keeps its files, after the XDG base directory and user directory conventions.
// Everything takes an environment lookup so callers (and tests) choose the variables.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

// The value of an environment variable, or nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment; HOME falls back to the password database when unset.
EnvLookup systemEnvironment();

// $HOME when it is an absolute path, else "." (nowhere better to go).
std::filesystem::path homeDir(const EnvLookup& env);
// $XDG_CONFIG_HOME, or ~/.config when unset, empty or relative (relative values are invalid).
std::filesystem::path configHome(const EnvLookup& env);
// $XDG_DATA_HOME, or ~/.local/share likewise.
std::filesystem::path dataHome(const EnvLookup& env);
// $XDG_CACHE_HOME, or ~/.cache likewise.
std::filesystem::path cacheHome(const EnvLookup& env);
// configHome/APP, dataHome/APP and cacheHome/APP, APP being the program's folder name.
std::filesystem::path appConfigDir(const EnvLookup& env, std::string_view app);
std::filesystem::path appDataDir(const EnvLookup& env, std::string_view app);
std::filesystem::path appCacheDir(const EnvLookup& env, std::string_view app);
// appConfigDir/prefs.json: the preferences file when the command line names none.
std::filesystem::path defaultPrefsFile(const EnvLookup& env, std::string_view app);

// The user's pictures folder: XDG_PICTURES_DIR from configHome/user-dirs.dirs, else ~/Pictures.
std::filesystem::path picturesDir(const EnvLookup& env);

// Reads `key` (e.g. "XDG_PICTURES_DIR") from the text of a user-dirs.dirs file: lines of the form
// KEY="$HOME/sub/dir" or KEY="/absolute/dir", '#' comments, backslash escapes; the last line wins.
// Values that are neither $HOME-relative nor absolute are ignored.
std::optional<std::filesystem::path> parseUserDir(std::string_view fileText, std::string_view key,
                                                  const std::filesystem::path& home);

}  // namespace vel
