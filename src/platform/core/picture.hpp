#pragma once
// A reference to a picture asset, as written in scene files: a path under the assets folder,
// optionally recoloured: "sprites/hair/style1.svg" or "sprites/nails/polish.svg?recolor=ff3366".
// The renderer rasterises and caches pictures on first use.

#include "platform/core/fields.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vel {

struct Picture {
    std::string path;                 // relative to the assets folder; empty = no picture
    std::optional<Color> recolor;     // replaces the recolour key #FF00FF in an SVG

    bool empty() const { return path.empty(); }
    // The text form used in scene files and as the cache key.
    std::string key() const;
    static std::optional<Picture> parse(std::string_view text, std::string* error = nullptr);
    friend bool operator==(const Picture&, const Picture&) = default;
};

template <>
struct FieldText<Picture> {
    static constexpr std::string_view name = "picture";
    static std::string parse(Picture& out, std::string_view text);
};

}  // namespace vel
