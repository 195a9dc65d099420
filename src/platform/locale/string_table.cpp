/*
 * Loads up to two tables of texts from JSON files, the chosen language's and the fallback's, and
 * looks keys up in that order. Loading does not fail as a whole: an unusable file or entry is
 * logged with what the player will see instead, and the lookup goes on to the next table. A key
 * found in neither is stored as its own text, so a lookup has a string to refer to in every case.
 */
#include "platform/locale/string_table.hpp"

#include "platform/system/file_text.hpp"
#include "platform/system/json_text.hpp"
#include "platform/system/log.hpp"
#include "platform/system/printable.hpp"

#include <nlohmann/json.hpp>

namespace vel {

namespace {

constexpr int kMaxDepth = 8;            // a table is one object of texts
constexpr std::size_t kNamedWrong = 8;  // wrong entries named in the warning

std::filesystem::path tableFile(const std::filesystem::path& folder, std::string_view language) {
    return folder / (std::string(language) + ".json");
}

}  // namespace

// The error text has two roles: with nullopt it says why the table was refused, with a table it
// names the entries left out. It is not cleared on success, so pass an empty string to tell a
// whole table from a partial one.
std::optional<std::map<std::string, std::string, std::less<>>> StringTable::parse(std::string_view text,
                                                                                std::string_view source,
                                                                                std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = std::string(source) + ": " + why;
        return std::nullopt;
    };
    nlohmann::json document;
    try {
        document = parseJsonText(text, JsonLimits{kMaxDepth, true});
    } catch (const JsonTextError& e) {
        return fail(e.what());
    }
    if (!document.is_object()) return fail("a string table is an object of key -> text");
    Table table;
    std::vector<std::string> wrong;
    for (const auto& [key, value] : document.items()) {
        if (value.is_string())
            table.emplace(key, value.get<std::string>());
        else
            wrong.push_back(key);
    }
    // A wrong entry costs only itself.
    if (!wrong.empty() && error) {
        std::string named;
        // With ten wrong entries, eight are named and the message ends in "and 2 more".
        for (std::size_t i = 0; i < wrong.size() && i < kNamedWrong; ++i)
            named += (i ? ", \"" : "\"") + printable(wrong[i], 60) + "\"";
        if (wrong.size() > kNamedWrong) named += " and " + std::to_string(wrong.size() - kNamedWrong) + " more";
        *error = std::string(source) + (wrong.size() == 1 ? ": the text of " : ": the texts of ") + named +
                 (wrong.size() == 1 ? " is not a string" : " are not strings");
    }
    return table;
}

StringTable StringTable::load(const std::filesystem::path& folder, const std::vector<std::string>& wanted,
                              std::string_view fallback) {
    StringTable strings;
    strings.language_ = fallback;
    // What the player sees instead of a table that cannot be used.
    const std::string instead = "texts show in the fallback language (" + std::string(fallback) + ")";
    const std::string insteadOfFallback = "texts the chosen language lacks show their keys";
    // Reads and parses one table, logging at most one warning. The first consequence is for a
    // table lost whole, the second for single entries lost from a table that is kept.
    auto read = [&folder](std::string_view language, const std::string& consequence,
                          const std::string& entryConsequence) -> std::optional<Table> {
        std::filesystem::path file = tableFile(folder, language);
        std::optional<std::string> text = readFileText(file);
        if (!text) {
            log::warn("{}: cannot read the string table; {}", file.string(), consequence);
            return std::nullopt;
        }
        std::string error;
        auto table = parse(*text, file.string(), &error);
        if (!table) log::warn("{}; {}", error, consequence);
        else if (!error.empty()) log::warn("{}; {}", error, entryConsequence);
        return table;
    };

    for (const std::string& language : wanted) {
        if (language.empty()) continue;
        // With the error code argument the check does not throw; a path that cannot be examined
        // counts as having no table.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(tableFile(folder, language), ec)) continue;
        // When the fallback itself is wanted, the search ends with the chosen table empty, as the
        // fallback is read below anyway.
        if (language != fallback) {
            if (auto table = read(language, instead, "those show in the fallback language (" + std::string(fallback) + ")")) {
                strings.chosen_ = std::move(*table);
                strings.language_ = language;
            }
        }
        // The first file found ends the search even if it could not be used: later wanted
        // languages are not tried, and language() then stays the fallback.
        break;
    }
    if (auto table = read(fallback, insteadOfFallback, "those show their keys")) strings.fallback_ = std::move(*table);
    return strings;
}

// Although const, this may add to unknown_. Map nodes stay in place as the map grows, so
// references handed out earlier remain valid, and a missing key is logged just the first time it
// is asked for.
const std::string& StringTable::text(std::string_view key) const {
    if (auto it = chosen_.find(key); it != chosen_.end()) return it->second;
    if (auto it = fallback_.find(key); it != fallback_.end()) return it->second;
    auto it = unknown_.find(key);
    if (it == unknown_.end()) {
        log::debug("no text for \"{}\" in any string table", key);
        it = unknown_.emplace(std::string(key), std::string(key)).first;
    }
    return it->second;
}

// Keys that text() stored as unknown do not count here.
bool StringTable::has(std::string_view key) const { return chosen_.contains(key) || fallback_.contains(key); }

// The fallback's keys come first in sorted order, then those found only in the chosen table, so
// the list as a whole need not be sorted.
std::vector<std::string> StringTable::keys() const {
    std::vector<std::string> all;
    for (const auto& [key, text] : fallback_) all.push_back(key);
    for (const auto& [key, text] : chosen_)
        if (!fallback_.contains(key)) all.push_back(key);
    return all;
}

}  // namespace vel
