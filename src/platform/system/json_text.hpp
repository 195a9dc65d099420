#pragma once
// JSON from outside the program (scenes, prefabs, clips, settings, preferences), parsed with
// limits: no NUL byte (the parser would stop there and take the rest silently), and no nesting
// deeper than the reader needs, so nothing that walks the values later can overflow the stack.

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>

namespace vel {

class JsonTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct JsonLimits {
    int maxDepth = 64;      // objects and arrays inside one another
    bool comments = false;  // "//" and "/* */" allowed
};

// The parsed value; throws JsonTextError with one line, such as "at line 3, column 7: syntax
// error ..." or "at line 1, column 130: nested deeper than 64 levels".
nlohmann::json parseJsonText(std::string_view text, const JsonLimits& limits);

}  // namespace vel
