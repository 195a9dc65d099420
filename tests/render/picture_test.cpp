/*
 * Follows a picture from its text form to its pixels. Picture::parse and FieldText turn text into
 * values or an error, svgNaturalSize and recolorSvg work on the SVG source as text, and rasterSize
 * turns a natural size and a scale into bounded pixel dimensions. The last test runs
 * rasterisePicture on files in a temporary directory, where bad input must end in an error or a
 * capped surface.
 */
#include "platform/core/picture.hpp"
#include "platform/render/picture_cache.hpp"
#include "platform/render/sprite.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vel {
namespace {

TEST(PictureText, ParsesPathsAndRecolourAndRoundTripsItsKey) {
    struct Case {
        const char* text;
        bool ok;
        const char* key;
    };
    // The key is the normal form: a recolour loses its '#' and its digits become lower case, so
    // different spellings of one picture share a key. Paths that are absolute, climb with ".." or
    // have an empty part are refused, as is a query without a path.
    const Case cases[] = {
        {"", true, ""},
        {"sprites/hair/style1.svg", true, "sprites/hair/style1.svg"},
        {"sprites/nails/polish.svg?recolor=FF3366", true, "sprites/nails/polish.svg?recolor=ff3366"},
        {"sprites/nails/polish.svg?recolor=#00aa00", true, "sprites/nails/polish.svg?recolor=00aa00"},
        {"sprites/a.svg?recolor=12345", false, nullptr},
        {"sprites/a.svg?recolor=zz0000", false, nullptr},
        {"sprites/a.svg?tint=ff0000", false, nullptr},
        {"sprites/a.svg?", false, nullptr},
        {"/etc/passwd", false, nullptr},
        {"sprites/../../secret.svg", false, nullptr},
        {"sprites//a.svg", false, nullptr},
        {"?recolor=ff0000", false, nullptr},
    };
    for (const Case& c : cases) {
        std::string error;
        auto picture = Picture::parse(c.text, &error);
        ASSERT_EQ(picture.has_value(), c.ok) << c.text << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
            // Refused cases have a null key, which must not reach the comparison below.
            continue;
        }
        EXPECT_EQ(picture->key(), c.key);
        // Parsing a key must give back an equal picture, so a key can be stored and read again
        // without loss.
        EXPECT_EQ(Picture::parse(picture->key()), picture) << c.text;
    }
}

TEST(PictureText, FieldTextKeepsTheOldValueOnError) {
    Picture p = *Picture::parse("sprites/a.svg");
    // An empty result means success and any other text is the error, so a failed parse must leave
    // p as it was.
    EXPECT_FALSE(FieldText<Picture>::parse(p, "../x.svg").empty());
    EXPECT_EQ(p.path, "sprites/a.svg");
    EXPECT_TRUE(FieldText<Picture>::parse(p, "sprites/b.svg?recolor=010203").empty());
    EXPECT_EQ(p.key(), "sprites/b.svg?recolor=010203");
}

TEST(PictureText, MaskModes) {
    MaskMode m = MaskMode::none;
    EXPECT_TRUE(FieldText<MaskMode>::parse(m, "inside").empty());
    EXPECT_EQ(m, MaskMode::visibleInsideMask);
    EXPECT_TRUE(FieldText<MaskMode>::parse(m, "outside").empty());
    EXPECT_EQ(m, MaskMode::visibleOutsideMask);
    EXPECT_TRUE(FieldText<MaskMode>::parse(m, "none").empty());
    EXPECT_EQ(m, MaskMode::none);
    // Names are matched by case. The mode was reset to none just before, so a wrongly accepted
    // "Inside" would show in the value too.
    EXPECT_FALSE(FieldText<MaskMode>::parse(m, "Inside").empty());
    EXPECT_EQ(m, MaskMode::none);
}

TEST(SvgText, NaturalSizeFromSizeOrViewBox) {
    struct Case {
        const char* svg;
        bool found;
        Vec2 size;
    };
    // Percentages give no size of their own, so the viewBox decides. With one side given, the
    // other follows the viewBox's proportions: width 50 over 100 x 20 gives 50 * 20 / 100 = 10.
    // The "width" inside stroke-width must not match.
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="140" height="170" viewBox="0 0 70 85">)", true, {140, 170}},
        {R"(<svg width='12.5px' height='4px'>)", true, {12.5f, 4}},
        {R"(<?xml version="1.0"?><svg viewBox="0,0,300,200">)", true, {300, 200}},
        {R"(<svg width="100%" height="100%" viewBox="0 0 64 32">)", true, {64, 32}},
        {R"(<svg width="50" viewBox="0 0 100 20">)", true, {50, 10}},
        {R"(<svg stroke-width="3">)", false, {}},
        {"no svg here", false, {}},
    };
    for (const Case& c : cases) {
        auto size = svgNaturalSize(c.svg);
        ASSERT_EQ(size.has_value(), c.found) << c.svg;
        if (size) {
            EXPECT_EQ(*size, c.size) << c.svg;
        }
    }
}

TEST(SvgText, RecolourReplacesEveryCaseOfTheKeyOnly) {
    std::string svg = R"(<rect fill="#FF00FF"/><rect stroke="#ff00ff"/><rect fill="#Ff00fF80"/><rect fill="#ff00fe"/>)";
    // Green 1 becomes ff and blue 0.2 becomes 0.2 * 255 = 51, or 33 in hex. The eight-digit colour
    // stays whole although it begins with the key.
    EXPECT_EQ(recolorSvg(svg, {0, 1, 0.2f, 1}),
              R"(<rect fill="#00ff33"/><rect stroke="#00ff33"/><rect fill="#Ff00fF80"/><rect fill="#ff00fe"/>)");
}

}  // namespace
}  // namespace vel

namespace vel {
namespace {

TEST(SvgRaster, TheSizeItClaimsIsCapped) {
    // Past a cap both sides shrink together: 1e7 x 10 scales by 4096 / 1e7, leaving a height of
    // about 0.004 that is raised to 1. In the last case the area is too large for a float, yet the
    // result must still be the pixel cap.
    struct Case {
        Vec2 natural;
        float scale;
        std::pair<int, int> pixels;
    } cases[] = {
        {{200, 100}, 1.5f, {300, 150}},
        {{1e6f, 1e6f}, 1, {2896, 2896}},   // the pixel cap
        {{1e7f, 10}, 1, {4096, 1}},        // the side cap, at least one pixel
        {{1e30f, 1e30f}, 4, {2896, 2896}},
    };
    for (const auto& c : cases) EXPECT_EQ(rasterSize(c.natural, c.scale), c.pixels) << c.natural.x;
}

// Damaged or hostile SVGs cost only their look: one message, no crash, bounded pixels.
TEST(SvgRaster, DamagedOrHostileFilesFailOrStayWithinTheCap) {
    // The process id keeps test runs going on at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("velvetina-svg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed before the next statement reads
    // it.
    auto write = [&](const char* name, const std::string& text) { std::ofstream(dir / name) << text; };
    write("empty.svg", "");
    // Only the inner rect has a size here; the svg element has neither size nor viewBox, so there
    // is nothing to raster to.
    write("nosize.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="9e9" height="9e9"/></svg>)");
    write("garbage.svg", "<svg width=\"10\" height=\"10\">\x01\x02 not xml");
    write("huge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="100000"><rect width="100000" height="100000" fill="#f00"/></svg>)");
    // missing.svg is never written, which covers a file that cannot be opened. Each error must
    // name its file.
    for (const char* name : {"empty.svg", "nosize.svg", "missing.svg"}) {
        std::string error;
        EXPECT_FALSE(rasterisePicture(dir, *Picture::parse(name), 1, nullptr, &error)) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    std::string error;
    // The result is ignored on purpose: the call only has to return.
    rasterisePicture(dir, *Picture::parse("garbage.svg"), 1, nullptr, &error);  // whatever it makes of it
    Vec2 natural;
    auto huge = rasterisePicture(dir, *Picture::parse("huge.svg"), 1, &natural, &error);
    ASSERT_TRUE(huge) << error;
    // Widened before multiplying so that the check itself cannot overflow an int.
    EXPECT_LE(static_cast<std::int64_t>(huge->w) * huge->h, kMaxRasterPixels);
    EXPECT_EQ(natural, (Vec2{100000, 100000}));  // drawn at its size, only softer
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vel
