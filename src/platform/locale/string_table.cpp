#include "platform/locale/string_table.hpp"

#include "platform/system/file_text.hpp"
#include "platform/system/log.hpp"

#include <nlohmann/json.hpp>

namespace vel {

namespace {

std::filesystem::path tableFile(const std::filesystem::path& folder, std::string_view language) {
    return folder / (std::string(language) + ".json");
}

}  // namespace

std::optional<std::map<std::string, std::string, std::less<>>> StringTable::parse(std::string_view text,
                                                                                std::string_view source,
                                                                                std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = std::string(source) + ": " + why;
        return std::nullopt;
    };
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text.begin(), text.end(), nullptr, true, true);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // nlohmann's message is "[json.exception.parse_error.101] parse error at line 3, ..."
        if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
        return fail(what);
    }
    if (!document.is_object()) return fail("a string table is an object of key -> text");
    Table table;
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string()) return fail("the text of \"" + key + "\" is not a string");
        table.emplace(key, value.get<std::string>());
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
    auto read = [&folder](std::string_view language, const std::string& consequence) -> std::optional<Table> {
        std::filesystem::path file = tableFile(folder, language);
        std::optional<std::string> text = readFileText(file);
        if (!text) {
            log::warn("{}: cannot read the string table; {}", file.string(), consequence);
            return std::nullopt;
        }
        std::string error;
        auto table = parse(*text, file.string(), &error);
        if (!table) log::warn("{}; {}", error, consequence);
        return table;
    };

    for (const std::string& language : wanted) {
        if (language.empty()) continue;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(tableFile(folder, language), ec)) continue;
        if (language != fallback) {
            if (auto table = read(language, instead)) {
                strings.chosen_ = std::move(*table);
                strings.language_ = language;
            }
        }
        break;
    }
    if (auto table = read(fallback, insteadOfFallback)) strings.fallback_ = std::move(*table);
    return strings;
}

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

bool StringTable::has(std::string_view key) const { return chosen_.contains(key) || fallback_.contains(key); }

std::vector<std::string> StringTable::keys() const {
    std::vector<std::string> all;
    for (const auto& [key, text] : fallback_) all.push_back(key);
    for (const auto& [key, text] : chosen_)
        if (!fallback_.contains(key)) all.push_back(key);
    return all;
}

}  // namespace vel
