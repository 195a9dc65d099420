#pragma once
// Colours written as hex text: scene fields ("#rrggbb", "#rrggbbaa") and picture recolouring
// ("rrggbb", '#' optional).

#include "platform/core/math.hpp"

#include <optional>
#include <string_view>

namespace vel {

namespace colortext {

inline int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Six or eight hex digits, no '#'; alpha is 1 with six.
inline std::optional<Color> digits(std::string_view text) {
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i * 2 < text.size(); ++i) {
        int high = hexDigit(text[i * 2]), low = hexDigit(text[i * 2 + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace colortext

// "#rrggbb" or "#rrggbbaa".
inline std::optional<Color> parseHexRgba(std::string_view text) {
    if (text.empty() || text.front() != '#') return std::nullopt;
    return colortext::digits(text.substr(1));
}

// "rrggbb" or "#rrggbb", opaque.
inline std::optional<Color> parseHexRgb(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    return colortext::digits(text);
}

}  // namespace vel
