#include "platform/core/picture.hpp"
#include "platform/render/picture_cache.hpp"
#include "platform/render/sprite.hpp"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(PictureText, ParsesPathsAndRecolourAndRoundTripsItsKey) {
    struct Case {
        const char* text;
        bool ok;
        const char* key;
    };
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
            continue;
        }
        EXPECT_EQ(picture->key(), c.key);
        EXPECT_EQ(Picture::parse(picture->key()), picture) << c.text;
    }
}

TEST(PictureText, FieldTextKeepsTheOldValueOnError) {
    Picture p = *Picture::parse("sprites/a.svg");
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
    EXPECT_FALSE(FieldText<MaskMode>::parse(m, "Inside").empty());
    EXPECT_EQ(m, MaskMode::none);
}

TEST(SvgText, NaturalSizeFromSizeOrViewBox) {
    struct Case {
        const char* svg;
        bool found;
        Vec2 size;
    };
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
    EXPECT_EQ(recolorSvg(svg, {0, 1, 0.2f, 1}),
              R"(<rect fill="#00ff33"/><rect stroke="#00ff33"/><rect fill="#Ff00fF80"/><rect fill="#ff00fe"/>)");
}

}  // namespace
}  // namespace vel
