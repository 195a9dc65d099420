/*
 * Turns preferences text into a map of int values in two ways. Text that parses goes through a SAX
 * reader, which sees every member in order, duplicates included, and lists what it could not keep.
 * Damaged text is scanned quote by quote for pairs that are still complete, and what does not fit
 * is passed over without a record.
 */
#include "platform/storage/preference_entries.hpp"

#include "platform/system/printable.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>
#include <optional>

namespace vel {
namespace {

using Json = nlohmann::json;
// Strict dumping throws on invalid UTF-8; replacing lets any key or value be shown in a message.
constexpr auto kReplace = Json::error_handler_t::replace;

std::string shownKey(const std::string& key) { return printable(Json(key).dump(-1, ' ', false, kReplace), 40); }

std::optional<int> asInt(long long v) {
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

// Walks the top-level object's members in order; values nested deeper only count as one
// dropped value of their member.
class TopLevel : public nlohmann::json_sax<Json> {
public:
    explicit TopLevel(PreferenceEntries& out) : out_(out) {}

    bool null() override { return scalar("null"); }
    bool boolean(bool v) override { return scalar(v ? "true" : "false"); }
    // The parser reports negative whole numbers here and the others through number_unsigned.
    bool number_integer(number_integer_t v) override {
        if (depth_ != 1) return true;
        if (auto n = asInt(v)) return keep(*n);
        return scalar(std::to_string(v));
    }
    bool number_unsigned(number_unsigned_t v) override {
        if (depth_ != 1) return true;
        if (v <= static_cast<number_unsigned_t>(std::numeric_limits<int>::max())) return keep(static_cast<int>(v));
        return scalar(std::to_string(v));
    }
    // Numbers written with a fraction or exponent land here, so 12.0 is dropped although its value
    // is whole.
    bool number_float(number_float_t, const string_t& text) override { return scalar(text); }
    bool string(string_t& v) override { return scalar(Json(v).dump(-1, ' ', false, kReplace)); }
    bool binary(binary_t&) override { return scalar("binary"); }
    bool start_object(std::size_t) override { return open("{...}"); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open("[...]"); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        if (depth_ == 1) key_ = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool keep(int v) {
        // Assignment lets a later duplicate win; a duplicate that is no whole number leaves the
        // earlier value in place.
        out_.values[key_] = v;
        return true;
    }
    bool scalar(std::string_view shown) {
        if (depth_ == 1) out_.dropped.push_back(shownKey(key_) + ": " + printable(shown, 40));
        return true;
    }
    bool open(std::string_view shown) {
        // Recorded before the depth rises, so the container counts as its member's value; the top
        // object itself opens at depth 0 and is not recorded.
        if (depth_ == 1) scalar(shown);
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }

    PreferenceEntries& out_;
    int depth_ = 0;
    std::string key_;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && isSpace(text[at])) ++at;
    return at;
}

// Whether the text before `at` ends (spaces aside) in `{` or `,`: an entry starts there.
bool startsEntry(std::string_view text, std::size_t at) {
    while (at > 0 && isSpace(text[at - 1])) --at;
    return at > 0 && (text[at - 1] == '{' || text[at - 1] == ',');
}

}  // namespace

PreferenceEntries entriesOfObject(std::string_view json) {
    PreferenceEntries entries;
    TopLevel reader(entries);
    Json::sax_parse(json.begin(), json.end(), &reader);
    return entries;
}

PreferenceEntries recoverEntries(std::string_view text) {
    PreferenceEntries entries;
    for (std::size_t at = text.find('"'); at != std::string_view::npos; at = text.find('"', at + 1)) {
        // A string value follows a colon, so its opening quote is not mistaken for a key.
        if (!startsEntry(text, at)) continue;
        // The key: a JSON string up to its closing quote.
        std::size_t end = at + 1;
        while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
        if (end >= text.size()) break;
        std::string key;
        try {
            // Parsing the quoted piece decodes its escapes, so the key equals the one an undamaged
            // file would give.
            key = Json::parse(text.substr(at, end - at + 1)).get<std::string>();
        } catch (const Json::exception&) {
            continue;
        }
        std::size_t p = skipSpace(text, end + 1);
        if (p >= text.size() || text[p] != ':') continue;
        p = skipSpace(text, p + 1);
        // A whole number, followed by the next entry's comma or the closing brace.
        long long number = 0;
        const auto [stop, failure] = std::from_chars(text.data() + p, text.data() + text.size(), number);
        if (failure != std::errc()) continue;
        const std::size_t after = skipSpace(text, static_cast<std::size_t>(stop - text.data()));
        // In {"a": 1, "b": 2 the a is kept, but b is not: more digits may have followed the 2. A
        // value of 12.5 fails too, as the number stops at the dot.
        if (after >= text.size() || (text[after] != ',' && text[after] != '}')) continue;
        if (auto value = asInt(number)) entries.values[key] = *value;
        // The search resumes behind this comma or brace, and startsEntry can still look back at
        // it.
        at = after;
    }
    return entries;
}

}  // namespace vel
