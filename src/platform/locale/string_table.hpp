#pragma once
// Texts shown to the player, one table per language: a folder of files named after the language
// ("de.json", "pt_BR.json"), each a JSON object of key -> text ("//" comments allowed). A text the
// chosen language lacks, or holds wrongly, comes from the fallback language's table; one that both
// lack shows its key.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class StringTable {
public:
    StringTable() = default;

    // Loads the first of `wanted` that has a table in `folder`, over the `fallback` language's
    // table. A wanted language without a table is passed over quietly. A broken table, or a missing
    // fallback table, is reported in one line and left out.
    static StringTable load(const std::filesystem::path& folder, const std::vector<std::string>& wanted,
                            std::string_view fallback = "en");

    // Parses one table's text; nullopt, with `error` saying why in one line, if it is not a JSON
    // object. An entry whose text is not a string is left out (and `error` names it), the rest
    // kept. `source` names the text in the message.
    static std::optional<std::map<std::string, std::string, std::less<>>> parse(std::string_view text,
                                                                               std::string_view source,
                                                                               std::string* error);

    // The text under `key`: the chosen language's, else the fallback's, else the key itself.
    const std::string& text(std::string_view key) const;
    bool has(std::string_view key) const;

    // The language whose table was chosen (the fallback when none of the wanted ones has a table).
    const std::string& language() const { return language_; }
    // Every key of the chosen and the fallback tables.
    std::vector<std::string> keys() const;

private:
    using Table = std::map<std::string, std::string, std::less<>>;
    std::string language_;
    Table chosen_, fallback_;
    mutable Table unknown_;  // keys asked for but found nowhere, kept so text() can return a reference
};

}  // namespace vel
