/*
 * Turns locale names into a list of string table names, best match first and without duplicates. A
 * single name is cut into language and territory and yields up to two candidates; the lists from
 * the environment or the browser are run through the same step name by name and merged. The order
 * of the result is the order of preference, so merging keeps the earliest place of a name.
 */
#include "platform/locale/language.hpp"

#ifdef __EMSCRIPTEN__
#include <SDL_locale.h>
#include <SDL_stdinc.h>
#endif

#include <algorithm>
#include <cctype>

namespace vel {

namespace {

// Both bounds are inclusive. The unsigned char parameter matters because isalpha is undefined for
// negative char values.
bool isLetters(std::string_view text, std::size_t min, std::size_t max) {
    return text.size() >= min && text.size() <= max &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void addUnique(std::vector<std::string>& list, std::string item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

}  // namespace

// An absent mark gives npos, the largest value, so the smaller of the two finds cuts at whichever
// mark comes first, or keeps the whole name.
std::vector<std::string> languageCandidates(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
    std::string_view language = locale.substr(0, locale.find_first_of("_-"));
    // This length test is also what turns away "C" (one letter) and "POSIX" (five).
    if (!isLetters(language, 2, 3)) return {};
    std::vector<std::string> out;
    if (language.size() < locale.size()) {
        std::string_view territory = locale.substr(language.size() + 1);
        // A script name such as "Hans" in "zh_Hans" has four letters, so it adds no territory form
        // and only "zh" results.
        if (isLetters(territory, 2, 3)) out.push_back(lower(language) + "_" + upper(territory));
    }
    out.push_back(lower(language));
    return out;
}

std::vector<std::string> systemLanguages(const EnvLookup& env) {
    auto value = [&env](std::string_view name) {
        auto v = env(name);
        return v ? *v : std::string();
    };
    // An empty variable counts as unset, so the next one down is asked.
    std::string messages = value("LC_ALL");
    if (messages.empty()) messages = value("LC_MESSAGES");
    if (messages.empty()) messages = value("LANG");
    if (messages.empty() || messages == "C" || messages.rfind("C.", 0) == 0 || messages == "POSIX") return {};

    std::vector<std::string> out;
    std::string list = value("LANGUAGE");
    // For the last piece find gives npos, which min turns into the list's size; start then passes
    // the end and the loop stops. Empty pieces, as in "de::fr", yield no candidates.
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = std::min(list.find(':', start), list.size());
        for (auto& candidate : languageCandidates(std::string_view(list).substr(start, end - start)))
            addUnique(out, std::move(candidate));
        start = end + 1;
    }
    // With LANGUAGE "pt_BR:en" and LANG "en_US.UTF-8" the result is pt_BR, pt, en, en_US: the
    // second "en" is dropped.
    for (auto& candidate : languageCandidates(messages)) addUnique(out, std::move(candidate));
    return out;
}

#ifdef __EMSCRIPTEN__

std::vector<std::string> playerLanguages(const EnvLookup&) {
    std::vector<std::string> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    // SDL ends the array with an entry whose language is null; a null array gives an empty result.
    for (const SDL_Locale* l = locales; l && l->language; ++l) {
        std::string name = l->language;
        if (l->country) name += std::string("_") + l->country;
        for (auto& candidate : languageCandidates(name)) addUnique(out, std::move(candidate));
    }
    SDL_free(locales);
    return out;
}

#else

std::vector<std::string> playerLanguages(const EnvLookup& env) { return systemLanguages(env); }

#endif

}  // namespace vel
