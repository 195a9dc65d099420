/*
 * Checks that the size and cost limits on pictures hold before any decoding is done. Headers
 * written byte by byte, with no picture data behind them, go through declaredSize and
 * pictureTooLarge, and those past a limit also through readPictureSource, which must refuse them
 * for that reason. Files saved by SDL then confirm the parsers against real data. SVG text has no
 * such pixel header, so svgCost and svgTooComplex bound it by bytes, elements and path points
 * instead.
 */
#include "platform/render/picture_limits.hpp"

#include "platform/render/picture_cache.hpp"
#include "storage/test_support.hpp"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vel {
namespace {

namespace fs = std::filesystem;

// The high byte comes first and bits above 16 are dropped: 60000 is 0xEA60, so be16 gives EA 60
// and le16 gives 60 EA.
std::string be16(unsigned v) { return {char(v >> 8), char(v & 0xFF)}; }
std::string le16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string be32(unsigned v) { return be16(v >> 16) + be16(v & 0xFFFF); }
std::string le32(unsigned v) { return le16(v & 0xFFFF) + le16(v >> 16); }
// Counted construction is needed because a plain literal of zero bytes would end at its first one.
std::string zeros(std::size_t n) { return std::string(n, '\0'); }

// A header alone, declaring `w` x `h`, for each format the decoder here reads.
struct Header {
    const char* format;
    // A plain function pointer is enough because no lambda in the table captures anything.
    std::string (*make)(unsigned w, unsigned h);
};
// A literal that joins a std::string stops at its first zero byte, so the TIFF and XCF magics are
// built with an explicit length. The WEBP forms store each side less one: VP8X in three bytes
// each, VP8L packed in 14 bits each, so 16 x 8 becomes 15 | 7 << 14.
const Header kHeaders[] = {
    {"PNG", [](unsigned w, unsigned h) { return "\x89PNG\r\n\x1a\n" + be32(13) + "IHDR" + be32(w) + be32(h) + "\x08\x06" + zeros(7); }},
    {"JPEG", [](unsigned w, unsigned h) {
         // A JFIF segment stands before the frame header, so the reader has to step over it by its
         // length: 16 is the two length bytes, four of name and ten zeros. The frame header holds
         // height before width.
         return "\xFF\xD8\xFF\xE0" + be16(16) + "JFIF" + zeros(10) + "\xFF\xC0" + be16(17) + "\x08" + be16(h) + be16(w) +
                "\x03" + zeros(9);
     }},
    {"GIF", [](unsigned w, unsigned h) { return "GIF89a" + le16(1) + le16(1) + zeros(3) + "\x2C" + zeros(4) + le16(w) + le16(h) + zeros(1); }},
    {"BMP", [](unsigned w, unsigned h) { return "BM" + zeros(12) + le32(40) + le32(w) + le32(h) + le16(1) + le16(32) + zeros(24); }},
    {"WEBP", [](unsigned w, unsigned h) { return "RIFF" + le32(30) + "WEBPVP8X" + le32(10) + zeros(4) + le32(w - 1).substr(0, 3) + le32(h - 1).substr(0, 3); }},
    {"WEBP", [](unsigned w, unsigned h) { return "RIFF" + le32(30) + "WEBPVP8L" + le32(10) + "\x2F" + le32((w - 1) | (h - 1) << 14) + zeros(4); }},
    {"TIFF", [](unsigned w, unsigned h) {
         // The directory starts at offset 8, right after the header, and has two entries: tag 256
         // for the width and 257 for the height, each one 32-bit value.
         return std::string("II*\0", 4) + le32(8) + le16(2) + le16(256) + le16(4) + le32(1) + le32(w) + le16(257) + le16(4) +
                le32(1) + le32(h) + zeros(4);
     }},
    {"QOI", [](unsigned w, unsigned h) { return "qoif" + be32(w) + be32(h) + "\x04\x00"; }},
    {"PCX", [](unsigned w, unsigned h) { return "\x0A\x05\x01\x08" + le16(0) + le16(0) + le16(w - 1) + le16(h - 1) + zeros(116); }},
    {"PNM", [](unsigned w, unsigned h) { return "P6\n# made here\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n"; }},
    {"XCF", [](unsigned w, unsigned h) { return std::string("gimp xcf file\0", 14) + be32(w) + be32(h) + be32(0); }},
};

// A 69-byte PNG declaring 60000 x 60000 took a minute and 14 GB: now no header past the raster
// limits is decoded, in any format.
TEST(PictureLimits, EveryFormatIsBoundedByTheSizeItsHeaderDeclares) {
    test::TempDir dir;
    for (const Header& header : kHeaders) {
        SCOPED_TRACE(header.format);
        // With the caps picture_test.cpp shows for rasterSize, a side of 4096 and about 2896 x
        // 2896 pixels, 4097 x 10 breaks only the side and 4000 x 4000, at 16,000,000 pixels, only
        // the area. 16 x 8 is the one that must pass.
        for (auto [w, h] : {std::pair{60000u, 60000u}, {4097u, 10u}, {4000u, 4000u}, {16u, 8u}}) {
            const std::string bytes = header.make(w, h);
            const auto size = declaredSize(bytes);
            ASSERT_TRUE(size) << w << "x" << h;
            EXPECT_EQ(std::string(size->format), header.format);
            // Some headers hold 14 bits a side.
            if (w <= 16384) EXPECT_EQ(std::pair(size->width, size->height), (std::pair<std::int64_t, std::int64_t>(w, h)));
            // A size exactly on a limit is still accepted. The product is taken in 64 bits so that
            // large sides cannot wrap it back under the limit.
            const bool within = w <= kMaxRasterSide && h <= kMaxRasterSide &&
                                std::int64_t{w} * h <= kMaxRasterPixels;
            EXPECT_EQ(pictureTooLarge(bytes, kMaxRasterSide, kMaxRasterPixels).empty(), within) << w << "x" << h;
            // Accepted headers stop here, as there are no pixels behind them to decode.
            if (within) continue;
            test::writeText(dir / "big.pic", bytes);
            std::string why;
            EXPECT_FALSE(readPictureSource(dir.path(), Picture{"big.pic", {}}, 1.0f, &why));
            // A bare header would fail to decode anyway, so the failure alone proves nothing; the
            // text shows that the limit was what refused it.
            EXPECT_NE(why.find("past the limit"), std::string::npos) << why;
        }
    }
    // Bytes whose size cannot be read are refused, not let through.
    for (const char* unknown : {"", "P", "\xFF\xD8\xFF", "hello, picture", "RIFF....WEBPVP8 "})
        EXPECT_FALSE(pictureTooLarge(unknown, kMaxRasterSide, kMaxRasterPixels).empty()) << unknown;
}

// Real files made by SDL declare the size they decode to.
TEST(PictureLimits, RealFilesDeclareTheirOwnSize) {
    test::TempDir dir;
    // The sides differ, so a parser that swapped width and height would be caught.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 37, 21, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(IMG_SavePNG(surface, (dir / "a.png").c_str()), 0);
    ASSERT_EQ(SDL_SaveBMP(surface, (dir / "a.bmp").c_str()), 0);
    ASSERT_EQ(IMG_SaveJPG(surface, (dir / "a.jpg").c_str(), 80), 0);
    SDL_FreeSurface(surface);
    for (const char* name : {"a.png", "a.bmp", "a.jpg"}) {
        const auto size = declaredSize(test::readText(dir / name));
        ASSERT_TRUE(size) << name;
        EXPECT_EQ(std::pair(size->width, size->height), (std::pair<std::int64_t, std::int64_t>(37, 21))) << name;
        std::string why;
        EXPECT_TRUE(readPictureSource(dir.path(), Picture{name, {}}, 1.0f, &why)) << why;
    }
}

std::string svgWith(const std::string& body) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)" + body + "</svg>";
}

// Path points cost the rasteriser more than their square: an SVG of 160000 took minutes. Each
// document is bounded in bytes, elements and points.
TEST(PictureLimits, AnSvgIsBoundedInBytesElementsAndPathPoints) {
    // Each text goes past one limit by little: kMaxSvgElements rects sit inside one more element,
    // the svg itself, and the opening M adds a point to kMaxSvgSegments lines.
    std::string manyRects, manyPoints = "<path d=\"M0 0", curve = "<path d=\"M0,0";
    for (std::size_t i = 0; i < kMaxSvgElements; ++i) manyRects += "<rect width=\"1\" height=\"1\"/>";
    for (std::size_t i = 0; i < kMaxSvgSegments; ++i) manyPoints += " L" + std::to_string(i % 97) + " 5";
    // One c command carries three coordinate pairs and counts as three points. The exponent, the
    // minus sign and the bare ".6" make the number reader work.
    for (std::size_t i = 0; i < kMaxSvgSegments / 3; ++i) curve += "c1.5,2e1 3,4 -5,.6";
    manyPoints += "\"/>";
    curve += "\"/>";
    // A comment adds bytes but no elements or points, so only the byte limit can be the reason
    // given.
    const std::string tooLong = svgWith("<!--" + std::string(kMaxSvgBytes, ' ') + "-->");
    for (const auto& [text, limit] : {std::pair{svgWith(manyRects), "elements"}, {svgWith(manyPoints), "path points"},
                                      {svgWith(curve + curve), "path points"}, {tooLong, "bytes"}}) {
        const std::string why = svgTooComplex(text);
        EXPECT_NE(why.find(std::string("past the limit")), std::string::npos) << limit;
        EXPECT_NE(why.find(limit), std::string::npos) << why;
    }
    // Integer division rounds down to whole curves, and the 1 is the opening M: with a limit of
    // 100 this would be 33 curves, 99 points and the M, 100 in all.
    EXPECT_EQ(svgCost(svgWith(curve)).segments, kMaxSvgSegments / 3 * 3 + 1);
    EXPECT_EQ(svgTooComplex(svgWith("<path d=\"M0 0 L10 10 Z\"/><polygon points=\"1,2 3,4 5,6\"/>")), "");

    // The game's own pictures are well inside.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VELVETINA_ASSETS_DIR) / "sprites")) {
        if (entry.path().extension() != ".svg") continue;
        const SvgCost cost = svgCost(test::readText(entry.path()));
        // Tripling the cost instead of dividing the limit avoids rounding; each shipped sprite may
        // use at most a third of either limit.
        EXPECT_LE(cost.elements * 3, kMaxSvgElements) << entry.path();
        EXPECT_LE(cost.segments * 3, kMaxSvgSegments) << entry.path();
    }
}

}  // namespace
}  // namespace vel
