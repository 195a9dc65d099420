/*
 * Copies text into a string fit for one log line. printable walks the input one character at a
 * time: ASCII is handled directly, and utf8Length judges the rest. Control characters and
 * malformed bytes go through addHex, while other well-formed characters are copied whole. The
 * limit counts input bytes, so escapes, at four output bytes each, can make the result longer than
 * maxBytes.
 */
#include "platform/system/printable.hpp"

namespace vel {

namespace {

// Length of the well-formed UTF-8 character at the start of `text`, or 0.
std::size_t utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // range of the second byte
    // Leads 0x80 to 0xc1 are refused: they are continuation bytes, or leads that could only start
    // overlong forms.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        // After 0xf0, a second byte below 0x90 would be an overlong form; after 0xf4, one above
        // 0x8f would pass U+10FFFF.
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    return length;
}

void addHex(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

}  // namespace

std::string printable(std::string_view text, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 8);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (i + 1 > maxBytes) break;
            if (byte < 0x20 || byte == 0x7f)
                addHex(out, byte);
            else
                out += static_cast<char>(byte);
            ++i;
            continue;
        }
        const std::size_t length = utf8Length(text.substr(i));
        // A character that would cross the limit is left out whole: with maxBytes 4, "abc"
        // followed by a two-byte letter gives "abc...". A malformed byte counts as 1.
        if (i + std::max<std::size_t>(length, 1) > maxBytes) break;
        if (length == 0) {
            addHex(out, byte);
            ++i;
        } else if (length == 2 && byte == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
            // C1 controls (U+0080 to U+009F), which terminals obey like escapes.
            addHex(out, byte);
            addHex(out, static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    if (i < text.size()) out += "...";
    return out;
}

}  // namespace vel
