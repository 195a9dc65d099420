#pragma once
// Which language the player reads, from a locale name or the system's locale variables.

#include "platform/system/paths.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vel {

// The table names a locale name asks for, most specific first: "pt_BR.UTF-8@x" gives
// {"pt_BR", "pt"}, "de" gives {"de"}. "C", "POSIX" and names that are not a language give {}.
std::vector<std::string> languageCandidates(std::string_view locale);

// The languages the system asks for, in order, as gettext reads them: the list in LANGUAGE,
// then the messages locale (LC_ALL, else LC_MESSAGES, else LANG). LANGUAGE is ignored when
// the messages locale is "C" or "POSIX"; then, or with nothing set, the list is empty.
std::vector<std::string> systemLanguages(const EnvLookup& env);

// The player's languages, in order: on the desktop systemLanguages(env); in the browser the page's
// languages (navigator.languages, through SDL's preferred locales).
std::vector<std::string> playerLanguages(const EnvLookup& env);

}  // namespace vel
