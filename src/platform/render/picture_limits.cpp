/*
 * Judges what a picture would cost from its raw bytes, before anything decodes it. declaredSize
 * chooses a parser by the leading bytes and reads the width and height the header claims;
 * pictureTooLarge turns that into a refusal text or an empty string. For an SVG, svgCost counts
 * tags and path numbers with a plain text scan, and svgTooComplex compares them with the limits.
 * The byte readers give 0 past the end, so length checks decide whether a value counts.
 */
#include "platform/render/picture_limits.hpp"

#include <cctype>
#include <cstring>

namespace vel {
namespace {

// Bytes of the header at `at`, or 0 past the end.
std::uint32_t byte(std::string_view b, std::size_t at) {
    // The cast keeps a byte of 0x80 or more from being sign-extended where char is signed: 0xFF
    // must give 255, not 4294967295.
    return at < b.size() ? static_cast<unsigned char>(b[at]) : 0u;
}
std::uint32_t be16(std::string_view b, std::size_t at) { return byte(b, at) << 8 | byte(b, at + 1); }
std::uint32_t le16(std::string_view b, std::size_t at) { return byte(b, at) | byte(b, at + 1) << 8; }
std::uint32_t be32(std::string_view b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
std::uint32_t le24(std::string_view b, std::size_t at) { return le16(b, at) | byte(b, at + 2) << 16; }

bool startsWith(std::string_view b, std::string_view magic) { return b.substr(0, magic.size()) == magic; }

std::optional<DeclaredSize> sized(std::string_view b, std::size_t need, std::int64_t w, std::int64_t h,
                                  const char* format) {
    // The callers read w and h before this check, with zeros for absent bytes; a header that ends
    // before `need` is refused here.
    if (b.size() < need) return std::nullopt;
    return DeclaredSize{w, h, format};
}

// The first frame's size: SOF0 to SOF15 (but DHT, JPG and DAC), found by walking the segments.
std::optional<DeclaredSize> jpegSize(std::string_view b) {
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (byte(b, at) != 0xFF) return std::nullopt;
        const std::uint32_t marker = byte(b, at + 1);
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        // These markers stand alone; reading a length after one would take the next marker's bytes
        // for it.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::uint32_t length = be16(b, at + 2);
        if (length < 2) return std::nullopt;
        // Height comes before width in the frame header: after the marker, the length and a
        // precision byte, it sits at +5 and the width at +7.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return sized(b, at + 9, be16(b, at + 7), be16(b, at + 5), "JPEG");
        at += 2 + length;
    }
    return std::nullopt;
}

// The larger of the logical screen and the first image's frame (what SDL_image allocates).
std::optional<DeclaredSize> gifSize(std::string_view b) {
    if (b.size() < 13) return std::nullopt;
    std::int64_t w = le16(b, 6), h = le16(b, 8);
    std::size_t at = 13;
    // The low three bits n stand for 2^(n+1) colours of 3 bytes: n = 7 gives 768 bytes, so the
    // blocks start at 781.
    if (byte(b, 10) & 0x80) at += 3u * (1u << ((byte(b, 10) & 7) + 1));  // global colour table
    while (at < b.size()) {
        const std::uint32_t block = byte(b, at);
        if (block == 0x2C) {
            if (at + 10 > b.size()) return std::nullopt;
            // A frame may reach past the screen: one 100 wide at left 10 on a screen 50 wide gives
            // 110.
            return DeclaredSize{std::max<std::int64_t>(w, le16(b, at + 1) + le16(b, at + 5)),
                                std::max<std::int64_t>(h, le16(b, at + 3) + le16(b, at + 7)), "GIF"};
        }
        if (block != 0x21) return DeclaredSize{w, h, "GIF"};
        // An extension: its label, then sub-blocks up to an empty one.
        at += 2;
        while (at < b.size() && byte(b, at) != 0) at += 1 + byte(b, at);
        ++at;
    }
    return DeclaredSize{w, h, "GIF"};
}

std::optional<DeclaredSize> bmpSize(std::string_view b) {
    if (le32(b, 14) == 12) return sized(b, 22, le16(b, 18), le16(b, 20), "BMP");  // OS/2 header
    const auto h = static_cast<std::int32_t>(le32(b, 22));
    const auto w = static_cast<std::int32_t>(le32(b, 18));
    // A negative height marks rows stored top down. Widening before the minus matters: -2147483648
    // has no positive 32-bit counterpart.
    return sized(b, 26, w < 0 ? -static_cast<std::int64_t>(w) : w, h < 0 ? -static_cast<std::int64_t>(h) : h, "BMP");
}

std::optional<DeclaredSize> webpSize(std::string_view b) {
    const std::string_view chunk = b.substr(12, 4);
    if (chunk == "VP8 ") return sized(b, 30, le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF, "WEBP");
    if (chunk == "VP8L") {
        // Fourteen bits of width less one, then fourteen of height less one, after the signature
        // byte at 20: all zeros mean 1x1.
        const std::uint32_t bits = le32(b, 21);
        return sized(b, 25, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1, "WEBP");
    }
    if (chunk == "VP8X") return sized(b, 30, std::int64_t{le24(b, 24)} + 1, std::int64_t{le24(b, 27)} + 1, "WEBP");
    return std::nullopt;
}

// The first directory's ImageWidth (256) and ImageLength (257).
std::optional<DeclaredSize> tiffSize(std::string_view b) {
    const bool little = b[0] == 'I';
    auto u16 = [&](std::size_t at) { return little ? le16(b, at) : be16(b, at); };
    auto u32 = [&](std::size_t at) { return little ? le32(b, at) : be32(b, at); };
    const std::size_t dir = u32(4);
    if (dir + 2 > b.size()) return std::nullopt;
    const std::uint32_t entries = u16(dir);
    // A tag that never turns up leaves -1, and the check after the loop then gives nullopt.
    std::int64_t w = -1, h = -1;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t e = dir + 2 + 12u * i;
        if (e + 12 > b.size()) return std::nullopt;
        const std::uint32_t tag = u16(e), type = u16(e + 2);
        // A 16-bit value fills only the first half of the four-byte field, so a big-endian 00 64
        // 00 00 must be read as 100, not 6553600.
        const std::int64_t value = type == 3 ? u16(e + 8) : type == 4 ? u32(e + 8) : -1;
        if (tag == 256) w = value;
        if (tag == 257) h = value;
    }
    if (w < 0 || h < 0) return std::nullopt;
    return DeclaredSize{w, h, "TIFF"};
}

// "P1" to "P7" then width and height as text, with "#" comments between.
std::optional<DeclaredSize> pnmSize(std::string_view b) {
    std::size_t at = 2;
    std::int64_t values[2] = {0, 0};
    for (std::int64_t& v : values) {
        for (;;) {
            while (at < b.size() && std::isspace(static_cast<unsigned char>(b[at]))) ++at;
            if (at < b.size() && b[at] == '#') {
                while (at < b.size() && b[at] != '\n') ++at;
                continue;
            }
            break;
        }
        if (at >= b.size() || !std::isdigit(static_cast<unsigned char>(b[at]))) return std::nullopt;
        // Stopping once v reaches 2^40 keeps v * 10 within 64 bits, and such a value already
        // exceeds any int side limit.
        for (; at < b.size() && std::isdigit(static_cast<unsigned char>(b[at])) && v < (std::int64_t{1} << 40); ++at)
            v = v * 10 + (b[at] - '0');
    }
    return DeclaredSize{values[0], values[1], "PNM"};
}

}  // namespace

std::optional<DeclaredSize> declaredSize(std::string_view b) {
    if (startsWith(b, "\x89PNG\r\n\x1a\n")) return sized(b, 24, be32(b, 16), be32(b, 20), "PNG");
    if (startsWith(b, "\xFF\xD8")) return jpegSize(b);
    if (startsWith(b, "GIF87a") || startsWith(b, "GIF89a")) return gifSize(b);
    if (startsWith(b, "BM")) return bmpSize(b);
    if (startsWith(b, "RIFF") && b.substr(8, 4) == "WEBP") return webpSize(b);
    // The explicit length keeps the NUL; as C strings these would shrink to "II*" and "MM".
    if (startsWith(b, std::string_view("II*\0", 4)) || startsWith(b, std::string_view("MM\0*", 4))) return tiffSize(b);
    if (startsWith(b, "qoif")) return sized(b, 12, be32(b, 4), be32(b, 8), "QOI");
    if (startsWith(b, "gimp xcf")) return sized(b, 22, be32(b, 14), be32(b, 18), "XCF");
    if (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7') return pnmSize(b);
    // Corners 0 and 319 give a width of 320; swapped corners give zero or less, which
    // pictureTooLarge refuses.
    if (b.size() >= 12 && byte(b, 0) == 0x0A && byte(b, 2) == 1)  // PCX: the box's corners, inclusive
        return DeclaredSize{std::int64_t{le16(b, 8)} - le16(b, 4) + 1, std::int64_t{le16(b, 10)} - le16(b, 6) + 1, "PCX"};
    return std::nullopt;
}

std::string pictureTooLarge(std::string_view bytes, int maxSide, std::int64_t maxPixels) {
    const auto size = declaredSize(bytes);
    if (!size) return "not a picture in a format the game reads (PNG, JPEG, GIF, BMP, WEBP, TIFF, QOI, PCX, PNM or XCF)";
    const auto shown = std::to_string(size->width) + "x" + std::to_string(size->height);
    if (size->width <= 0 || size->height <= 0) return std::string(size->format) + " of no size (" + shown + ")";
    // The sides are checked first, so the product of two int-sized values fits in 64 bits. With
    // limits of 4096 a side and 8388608 in all, 4096x2048 passes and 4096x4096 fails on the total.
    if (size->width > maxSide || size->height > maxSide || size->width * size->height > maxPixels)
        return std::string(size->format) + " of " + shown + " pixels, past the limit of " + std::to_string(maxSide) +
               " a side and " + std::to_string(maxPixels) + " in all";
    return {};
}

SvgCost svgCost(std::string_view text) {
    SvgCost cost;
    // A letter right after "<" marks an opening tag, so "</g>", "<!--" and "<?xml" do not count.
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1))
        if (at + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[at + 1]))) ++cost.elements;
    // Every number in a path's "d" or a shape's "points" is half a point; the rasteriser's work
    // grows with the points.
    for (std::string_view name : {" d=", "\nd=", "\td=", "points="}) {
        // The whitespace required before "d=" keeps attributes such as "id=" from matching.
        for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
            std::size_t p = at + name.size();
            if (p >= text.size() || (text[p] != '"' && text[p] != '\'')) continue;
            const std::size_t end = text.find(text[p], p + 1);
            if (end == std::string_view::npos) break;
            std::size_t numbers = 0;
            bool inNumber = false;
            for (std::size_t i = p + 1; i < end; ++i) {
                const char c = text[i];
                const bool part = std::isdigit(static_cast<unsigned char>(c)) || c == '.';
                if (part && !inNumber) ++numbers;
                // An exponent letter continues the number, so "1e5" is one. "M10 20L30 40" holds
                // four numbers, which add two points; an odd count rounds up.
                inNumber = part || ((c == 'e' || c == 'E') && inNumber);
            }
            cost.segments += (numbers + 1) / 2;
        }
    }
    return cost;
}

std::string svgTooComplex(std::string_view text) {
    // The length is checked first so that the scan below covers at most 1048576 bytes.
    if (text.size() > kMaxSvgBytes)
        return "an SVG of " + std::to_string(text.size()) + " bytes, past the limit of " + std::to_string(kMaxSvgBytes);
    const SvgCost cost = svgCost(text);
    if (cost.elements > kMaxSvgElements)
        return "an SVG of " + std::to_string(cost.elements) + " elements, past the limit of " +
               std::to_string(kMaxSvgElements);
    if (cost.segments > kMaxSvgSegments)
        return "an SVG of " + std::to_string(cost.segments) + " path points, past the limit of " +
               std::to_string(kMaxSvgSegments);
    return {};
}

}  // namespace vel
