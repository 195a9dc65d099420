/*
 * Converts between the text form of a picture reference and its path with an optional colour.
 * Parsing splits the text at the first '?', checks the path step by step and then accepts a single
 * recolor option. Going back, the colour is written as lowercase hex, so equal references give
 * equal text. A failed parse returns an empty optional and fills the caller's error string if one
 * was passed.
 */
#include "platform/core/picture.hpp"

#include "platform/core/color_text.hpp"

#include <cstdio>
#include <string>

namespace vel {

namespace {

// Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, printed as 80. Clamping first keeps the
// result within two hex digits, which the buffer in key() counts on.
int toByte(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// A path inside the assets folder: relative, '/'-separated, no "." or ".." steps.
bool checkPath(std::string_view path, std::string* error) {
    // front() needs a non-empty path; Picture::parse rejects an empty one before calling.
    if (path.front() == '/') return fail(error, "picture path \"" + std::string(path) + "\" must be relative");
    for (char c : path)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return fail(error, "picture path \"" + std::string(path) + "\" has an invalid character");
    std::size_t start = 0;
    // The <= gives a trailing '/' one more pass: for "a/" start reaches 2, the size, and the empty
    // step found there is rejected.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view step = path.substr(start, end - start);
        if (step.empty() || step == "." || step == "..")
            return fail(error, "picture path \"" + std::string(path) + "\" has an empty, \".\" or \"..\" step");
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string Picture::key() const {
    if (!recolor) return path;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", toByte(recolor->r), toByte(recolor->g), toByte(recolor->b));
    return path + "?recolor=" + hex;
}

std::optional<Picture> Picture::parse(std::string_view text, std::string* error) {
    Picture picture;
    if (text.empty()) return picture;
    std::string_view path = text, query;
    if (auto q = text.find('?'); q != std::string_view::npos) {
        path = text.substr(0, q);
        query = text.substr(q + 1);
    }
    if (path.empty()) {
        fail(error, "picture \"" + std::string(text) + "\" has no path");
        return std::nullopt;
    }
    if (!checkPath(path, error)) return std::nullopt;
    picture.path = std::string(path);
    // The second test catches a bare '?' with nothing after it, which then fails as an unknown
    // option.
    if (!query.empty() || text.find('?') != std::string_view::npos) {
        constexpr std::string_view kRecolor = "recolor=";
        if (query.substr(0, kRecolor.size()) != kRecolor) {
            fail(error, "picture \"" + std::string(text) + "\": unknown option \"" + std::string(query) +
                            "\" (expected recolor=rrggbb)");
            return std::nullopt;
        }
        auto color = parseHexRgb(query.substr(kRecolor.size()));
        if (!color) {
            fail(error, "picture \"" + std::string(text) + "\": recolor needs six hex digits (rrggbb)");
            return std::nullopt;
        }
        picture.recolor = color;
    }
    return picture;
}

// An empty result means success; on failure out keeps its old value.
std::string FieldText<Picture>::parse(Picture& out, std::string_view text) {
    std::string error;
    auto picture = Picture::parse(text, &error);
    if (!picture) return error;
    out = std::move(*picture);
    return {};
}

}  // namespace vel
