/*
 * Copies text up to a byte limit, escaping control bytes: a newline becomes \x0a.
 */
#include "platform/storage/printable.hpp"

namespace vel {

std::string printable(std::string_view text, std::size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text.substr(0, maxBytes)) {
        // Where char is signed, bytes from 0x80 up would be negative and wrongly count as below
        // 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    if (text.size() > maxBytes) out += "...";
    return out;
}

}  // namespace vel
