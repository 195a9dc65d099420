/*
 * Turns the language setting into a list of candidate languages and loads the string table from
 * it, with English as the fallback.
 */
#include "app/texts.hpp"

#include "platform/locale/language.hpp"
#include "platform/system/log.hpp"

#include <algorithm>

namespace vel::app {

StringTable loadTexts(const std::filesystem::path& assets, std::string_view setting, const EnvLookup& env) {
    constexpr std::string_view kEnglish = "en";
    std::vector<std::string> wanted = setting.empty() ? playerLanguages(env) : languageCandidates(setting);
    StringTable texts = StringTable::load(assets / "strings", wanted, kEnglish);
    // Ending on English counts as a miss only if the candidates lack it; with an empty setting the
    // fallback stays silent.
    if (!setting.empty() && texts.language() == kEnglish &&
        std::find(wanted.begin(), wanted.end(), kEnglish) == wanted.end())
        log::warn("the setting language is \"{}\", but the game has no texts in it; texts show in English", setting);
    return texts;
}

}  // namespace vel::app
