// Pictures are held trimmed to their visible content; they must still land where the whole
// canvas would, however they are turned, scaled, flipped, tinted, recoloured or used as masks.

#include "render/render_fixture.hpp"

#include "platform/render/picture_cache.hpp"

#include <cmath>

namespace vel::test {
namespace {

const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kBlue{0, 0, 255}, kMagenta{255, 0, 255}, kGreen{0, 255, 0};

bool near(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A 4x2 unit canvas, clear but for two squares off its centre: a magenta (recolour key) one
// up left, centred on canvas pixel (70, 60), and a blue one down right, centred on (330, 140).
const char* kCornerSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"200\">"
    "<rect x=\"40\" y=\"30\" width=\"60\" height=\"60\" fill=\"#FF00FF\"/>"
    "<rect x=\"300\" y=\"110\" width=\"60\" height=\"60\" fill=\"#0000ff\"/></svg>";
const Vec2 kKeySquare{-1.3f, 0.4f}, kBlueSquare{1.3f, -0.4f};  // their centres in sprite units

enum class Output { offscreen, window };

class TrimmedPictures : public RenderFixture, public ::testing::WithParamInterface<Output> {
protected:
    void SetUp() override {
        windowed = GetParam() == Output::window;
        width = 384, height = 216;  // 20 pixels a unit: each square is 12 pixels across
        RenderFixture::SetUp();
        if (!renderer) return;
        writeFile(assets / "corner.svg", kCornerSvg);
        writeFile(assets / "clear.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"/>");
        writeFile(assets / "big.svg", rectSvg(1000, 600, "#ffffff"));
    }

    Rgb atLocal(const SpriteRenderer& s, Vec2 local) {
        Vec2 w = s.transform().localToWorld().apply(local);
        return at(w.x, w.y);
    }
};

TEST_P(TrimmedPictures, ContentLandsWhereTheWholeCanvasWouldUnderEveryTransform) {
    struct Case {
        const char* picture;
        Vec2 position;
        float rotation;
        Vec2 scale;
        bool flipX, flipY;
        Color tint;
        Rgb key, blue;  // expected colours of the two squares
    };
    const Color plain{1, 1, 1, 1};
    const Case cases[] = {
        {"corner.svg", {0, 0}, 0, {1, 1}, false, false, plain, kMagenta, kBlue},
        {"corner.svg", {1.5f, -1}, 0, {1, 1}, false, false, plain, kMagenta, kBlue},
        {"corner.svg", {0, 0}, 90, {1, 1}, false, false, plain, kMagenta, kBlue},
        {"corner.svg", {-1, 0.5f}, 30, {1.5f, 0.8f}, false, false, plain, kMagenta, kBlue},
        {"corner.svg", {0, 0}, 0, {1, 1}, true, false, plain, kMagenta, kBlue},
        {"corner.svg", {0, 0}, 0, {1, 1}, false, true, plain, kMagenta, kBlue},
        {"corner.svg", {0.5f, 0}, 45, {1.2f, 1.2f}, true, true, plain, kMagenta, kBlue},
        {"corner.svg", {0, 0}, 0, {-1, 1}, false, false, plain, kMagenta, kBlue},  // mirrored by its scale
        {"corner.svg", {0, 0}, 0, {1, 1}, false, false, {1, 0, 0, 1}, {255, 0, 0}, kBlack},
        {"corner.svg?recolor=00ff00", {0, 0}, 15, {1, 1}, true, false, plain, kGreen, kBlue},
    };
    auto& s = sprite("corner", "corner.svg", {0, 0, 0});
    for (const Case& c : cases) {
        s.sprite = *Picture::parse(c.picture);
        s.transform().setLocalPosition({c.position.x, c.position.y, 0});
        s.transform().setLocalRotation(c.rotation);
        s.transform().setLocalScale({c.scale.x, c.scale.y, 1});
        s.flipX = c.flipX, s.flipY = c.flipY;
        s.color = c.tint;
        redraw();
        // Flips mirror the picture about its centre, in its own axes.
        auto flipped = [&](Vec2 p) { return Vec2{c.flipX ? -p.x : p.x, c.flipY ? -p.y : p.y}; };
        Vec2 key = flipped(kKeySquare), blue = flipped(kBlueSquare);
        std::string where = std::string(c.picture) + " turned " + std::to_string(c.rotation) +
                            (c.flipX ? " flipX" : "") + (c.flipY ? " flipY" : "");
        EXPECT_TRUE(near(atLocal(s, key), c.key)) << where << ": " << atLocal(s, key);
        EXPECT_TRUE(near(atLocal(s, blue), c.blue)) << where << ": " << atLocal(s, blue);
        // Where the squares would be, were the content's offset lost or taken the wrong way.
        EXPECT_EQ(atLocal(s, {-key.x, key.y}), kBlack) << where;
        EXPECT_EQ(atLocal(s, {key.x, -key.y}), kBlack) << where;
        EXPECT_EQ(atLocal(s, {0, 0}), kBlack) << where;
    }
}

TEST_P(TrimmedPictures, MasksCutByTheirContentWhereItLies) {
    auto& m = mask("mask", "corner.svg", {1, 0.5f, 0}, 1);
    m.transform().setLocalRotation(90);
    auto& inside = sprite("inside", "big.svg", {0, 0, 0});
    inside.maskMode = MaskMode::visibleInsideMask;
    inside.maskGroup = 1;
    auto world = [&](Vec2 local) { return m.transform().localToWorld().apply(local); };
    Vec2 key = world(kKeySquare), blue = world(kBlueSquare), empty = world({-kKeySquare.x, kKeySquare.y});
    EXPECT_EQ(at(key.x, key.y), kWhite);
    EXPECT_EQ(at(blue.x, blue.y), kWhite);
    EXPECT_EQ(at(empty.x, empty.y), kBlack);

    inside.maskMode = MaskMode::visibleOutsideMask;
    redraw();
    EXPECT_EQ(at(key.x, key.y), kBlack);
    EXPECT_EQ(at(blue.x, blue.y), kBlack);
    EXPECT_EQ(at(empty.x, empty.y), kWhite);
}

// Each picture is held once, as a texture in a window and as pixels offscreen, and only its
// visible part with a clear texel round it; a wholly clear picture holds nothing.
TEST_P(TrimmedPictures, HeldOnceAndOnlyItsContent) {
    PictureCache& cache = renderer->pictures();
    const PictureCache::Entry* corner = cache.get(*Picture::parse("corner.svg"));
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->texture != nullptr, windowed);
    EXPECT_EQ(corner->pixels != nullptr, !windowed);
    float k = cache.pixelScale();
    EXPECT_NEAR(corner->canvasW, 400 * k, 1);
    EXPECT_NEAR(corner->held.x, 40 * k - 1, 1);
    EXPECT_NEAR(corner->held.y, 30 * k - 1, 1);
    EXPECT_NEAR(corner->held.w, 320 * k + 2, 2);
    EXPECT_NEAR(corner->held.h, 140 * k + 2, 2);

    const PictureCache::Entry* clear = cache.get(*Picture::parse("clear.svg"));
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->shows());
    sprite("clear", "clear.svg", {0, 0, 0});
    EXPECT_EQ(at(0, 0), kBlack);
    EXPECT_EQ(cache.get(*Picture::parse("clear.svg")), clear);  // not rasterised again

    // The same picture under another name, or recoloured where it has no key colour to change,
    // is the same entry; a real recolour is a picture of its own.
    writeFile(assets / "copy.svg", kCornerSvg);
    writeFile(assets / "sub/corner.svg", kCornerSvg);
    std::size_t held = cache.textureCount();
    EXPECT_EQ(cache.get(*Picture::parse("copy.svg")), corner);
    EXPECT_EQ(cache.get(*Picture::parse("sub/corner.svg")), corner);
    EXPECT_EQ(cache.get(*Picture::parse("big.svg?recolor=00ff00")), cache.get(*Picture::parse("big.svg")));
    EXPECT_EQ(cache.textureCount(), held + 1);
    EXPECT_NE(cache.get(*Picture::parse("corner.svg?recolor=00ff00")), corner);
    EXPECT_EQ(cache.textureCount(), held + 2);
}

INSTANTIATE_TEST_SUITE_P(Output, TrimmedPictures, ::testing::Values(Output::offscreen, Output::window),
                         [](const auto& info) { return info.param == Output::window ? "Window" : "Offscreen"; });

}  // namespace
}  // namespace vel::test
