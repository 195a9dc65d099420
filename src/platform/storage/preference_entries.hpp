#pragma once
// The entries of a preferences file ({"key": 12, ...}), read one by one: from a file that parses,
// every key with a whole number (a key given twice keeps its last whole number); from a damaged
// one, every `"key": number` pair that still stands whole between its neighbours' commas or
// braces.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

struct PreferenceEntries {
    std::map<std::string, int, std::less<>> values;
    // Entries that are there but hold no whole number in the int range, as "key": value texts
    // for a message.
    std::vector<std::string> dropped;
};

// The entries of `json`, text that parses as a JSON object (parseJsonText has checked it).
PreferenceEntries entriesOfObject(std::string_view json);

// What a damaged text still holds.
PreferenceEntries recoverEntries(std::string_view text);

}  // namespace vel
