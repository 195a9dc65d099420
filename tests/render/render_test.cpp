#include "render/render_fixture.hpp"

#include "platform/render/picture_cache.hpp"
#include "platform/system/image.hpp"

#include <cmath>

namespace vel::test {
namespace {

const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

bool near(Rgb a, Rgb b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

using SpriteDrawing = RenderFixture;

TEST_F(SpriteDrawing, TintAndAlphaClampedToOne) {
    struct Case {
        Color tint;
        Rgb expected;
    };
    const Case cases[] = {
        {{1, 0, 0, 1}, kRed},
        {{1, 0, 0, 2.5f}, kRed},          // alpha above one draws opaque, not brighter
        {{1, 1, 1, 0.5f}, {128, 128, 128}},
        {{0, 1, 0, -1}, kBlack},          // negative alpha draws nothing
        {{2, -1, 0.5f, 1}, {255, 0, 128}},
    };
    auto& s = sprite("square", "white.svg", {0, 0, 0});
    for (const Case& c : cases) {
        s.color = c.tint;
        redraw();
        EXPECT_TRUE(near(at(0, 0), c.expected)) << at(0, 0) << " for alpha " << c.tint.a;
    }
}

TEST_F(SpriteDrawing, OnlyShownSpritesDraw) {
    auto& hidden = sprite("hidden", "white.svg", {-4, 0, 0});
    hidden.visible = false;
    auto& disabled = sprite("disabled", "white.svg", {0, 0, 0});
    disabled.setEnabled(false);
    GameObject& parent = engine.createObject("parent");
    sprite("child", "white.svg", {4, 0, 0}, &parent);
    parent.setActive(false);
    sprite("shown", "white.svg", {0, 3, 0});
    EXPECT_EQ(at(-4, 0), kBlack);
    EXPECT_EQ(at(0, 0), kBlack);
    EXPECT_EQ(at(4, 0), kBlack);
    EXPECT_EQ(at(0, 3), kWhite);
}

TEST_F(SpriteDrawing, SortingOrderThenNearerZThenSceneOrder) {
    struct Case {
        int orderA;
        float zA;
        int orderB;
        float zB;
        Rgb top;  // A is red and created first, B is blue
    };
    const Case cases[] = {
        {0, 0, 0, 0, kBlue},     // tie: later in the scene on top
        {1, 0, 0, 0, kRed},      // higher sorting order on top
        {0, 0, -1, -5, kRed},    // sorting order wins over z
        {0, -1, 0, 0, kRed},     // same order: lower z is nearer, drawn later
        {0, 2, 0, 1, kBlue},
    };
    auto& a = sprite("a", "white.svg", {0, 0, 0});
    auto& b = sprite("b", "white.svg", {0.5f, 0, 0});
    a.color = {1, 0, 0, 1};
    b.color = {0, 0, 1, 1};
    for (const Case& c : cases) {
        a.sortingOrder = c.orderA, b.sortingOrder = c.orderB;
        a.transform().setLocalPosition({0, 0, c.zA});
        b.transform().setLocalPosition({0.5f, 0, c.zB});
        redraw();
        EXPECT_EQ(at(0.25f, 0), c.top) << c.orderA << "/" << c.zA << " vs " << c.orderB << "/" << c.zB;
        EXPECT_EQ(at(-0.3f, 0), kRed);
        EXPECT_EQ(at(0.8f, 0), kBlue);
    }
}

TEST_F(SpriteDrawing, FullWorldTransformRotationScaleAndFlip) {
    // A 2x1 unit picture, red left, blue right, under a parent scaled 2x and rotated 90 degrees.
    GameObject& parent = engine.createObject("parent");
    parent.transform().setLocalPosition({1, 1, 0});
    parent.transform().setLocalScale({2, 1, 1});
    auto& s = sprite("halves", "halves.svg", {0, 0, 0}, &parent);
    // Unrotated: 4 units wide, 1 tall, red on the left.
    EXPECT_EQ(at(-0.5f, 1), kRed);
    EXPECT_EQ(at(2.5f, 1), kBlue);
    EXPECT_EQ(at(1, 2), kBlack);
    EXPECT_EQ(at(3.5f, 1), kBlack);

    s.flipX = true;
    redraw();
    EXPECT_EQ(at(-0.5f, 1), kBlue);
    EXPECT_EQ(at(2.5f, 1), kRed);

    s.flipX = false;
    parent.transform().setLocalRotation(90);  // counter-clockwise: the left end points down
    redraw();
    EXPECT_EQ(at(1, -0.5f), kRed);
    EXPECT_EQ(at(1, 2.5f), kBlue);
    EXPECT_EQ(at(2.5f, 1), kBlack);
}

TEST_F(SpriteDrawing, RepeatedFramesFollowMovesTintsAndReloadedPictures) {
    // Turned, so the offscreen renderer samples it once and reuses the samples while unchanged.
    auto& s = sprite("square", "white.svg", {0, 0, 0});
    s.transform().setLocalRotation(30);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) redraw(), at(0, 0);
    };
    frames(3);
    EXPECT_EQ(at(0, 0), kWhite);
    s.transform().setLocalPosition({3, 0, 0});  // thirty whole pixels
    frames(3);
    EXPECT_EQ(at(3, 0), kWhite);
    EXPECT_EQ(at(0, 0), kBlack);
    s.transform().setLocalPosition({-2.55f, 1.05f, 0});  // and a fraction of one
    frames(3);
    EXPECT_EQ(at(-2.55f, 1.05f), kWhite);
    EXPECT_EQ(at(3, 0), kBlack);
    s.color = {0, 1, 0, 1};
    frames(3);
    EXPECT_EQ(at(-2.55f, 1.05f), kGreen);
    // The same file, changed on disk and loaded again.
    s.color = {1, 1, 1, 1};
    writeFile(assets / "white.svg", rectSvg(100, 100, "#0000ff"));
    renderer->pictures().clear();
    frames(3);
    EXPECT_EQ(at(-2.55f, 1.05f), kBlue);
}

// An opaque picture over the whole design area hides what lies under it: that is not drawn and
// the area is not cleared first. The pixels are the same; only the work is less. A see-through,
// turned or masked cover hides nothing.
TEST_F(SpriteDrawing, WhatAnOpaqueFullScreenPictureHidesIsNotDrawn) {
    writeFile(assets / "wall.svg", rectSvg(1920, 1080, "#00ff00"));
    writeFile(assets / "veil.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1920\" height=\"1080\">"
                                   "<rect width=\"1920\" height=\"1080\" fill=\"#00ff00\" fill-opacity=\"0.5\"/></svg>");
    auto& under = sprite("under", "white.svg", {-3, 0, 0});
    auto& wall = sprite("wall", "wall.svg", {0, 0, 0});
    auto& above = sprite("above", "white.svg", {3, 0, 0});
    wall.sortingOrder = 1, above.sortingOrder = 2;
    EXPECT_EQ(at(-3, 0), kGreen);
    EXPECT_EQ(at(3, 0), kWhite);
    EXPECT_EQ(at(0, 3), kGreen);
    const long long design = 192 * 108, square = 10 * 10;
    EXPECT_EQ(renderer->pixelsFilled(), design + square);  // no clear, nothing under the wall

    const long long all = 192 * 108 + design + 2 * square;
    wall.color = {1, 1, 1, 0.99f};
    redraw();
    at(0, 0);
    EXPECT_EQ(renderer->pixelsFilled(), all);
    wall.color = {1, 1, 1, 1};
    wall.transform().setLocalRotation(0.5f);
    redraw();
    at(0, 0);
    EXPECT_GT(renderer->pixelsFilled(), 2 * design);  // cleared, then the wall
    wall.transform().setLocalRotation(0);
    wall.sprite = *Picture::parse("veil.svg");
    redraw();
    EXPECT_NE(at(-3, 0), kGreen);  // the white square shows through
    under.visible = false;
}

TEST_F(SpriteDrawing, RecolouredPictureReplacesTheKeyColour) {
    sprite("plain", "magenta.svg", {-3, 0, 0});
    sprite("green", "magenta.svg?recolor=00ff00", {3, 0, 0});
    EXPECT_EQ(at(-3, 0), (Rgb{255, 0, 255}));
    EXPECT_EQ(at(3, 0), kGreen);
}

TEST_F(SpriteDrawing, MissingOrBrokenPictureDrawsNothingAndTheRestGoesOn) {
    writeFile(assets / "broken.svg", "<svg this is not");
    sprite("missing", "nowhere.svg", {-3, 0, 0});
    sprite("broken", "broken.svg", {0, 0, 0});
    sprite("fine", "white.svg", {3, 0, 0});
    EXPECT_EQ(at(-3, 0), kBlack);
    EXPECT_EQ(at(0, 0), kBlack);
    EXPECT_EQ(at(3, 0), kWhite);
    redraw();
    EXPECT_EQ(at(3, 0), kWhite);
}

// Masks ------------------------------------------------------------------------------------

enum class Composer { renderer, cpu, window };

class Masks : public RenderFixture, public ::testing::WithParamInterface<Composer> {
protected:
    void SetUp() override {
        cpuMasks = GetParam() == Composer::cpu;
        windowed = GetParam() == Composer::window;
        RenderFixture::SetUp();
        if (!renderer) return;
        // Group 1: a mask over the left part of a wide red sprite visible inside it and a blue one
        // visible outside it. Group 2: a green sprite inside its own mask further right.
        writeFile(assets / "wide.svg", rectSvg(600, 100, "#ffffff"));
        mask1 = &mask("mask1", "white.svg", {-2, 0, 0}, 1);
        inside = &sprite("inside", "wide.svg", {-1, 0, 0});
        inside->color = {1, 0, 0, 1};
        inside->maskMode = MaskMode::visibleInsideMask;
        inside->maskGroup = 1;
        outside = &sprite("outside", "wide.svg", {-1, 2, 0});
        outside->color = {0, 0, 1, 1};
        outside->maskMode = MaskMode::visibleOutsideMask;
        outside->maskGroup = 1;
        mask2 = &mask("mask2", "white.svg", {5, -2, 0}, 2);
        mask2->transform().setLocalScale({1, 3, 1});  // covers y from -3.5 to -0.5
        other = &sprite("other", "wide.svg", {5, -2, 0});
        other->color = {0, 1, 0, 1};
        other->maskMode = MaskMode::visibleInsideMask;
        other->maskGroup = 2;
    }
    SpriteMask *mask1 = nullptr, *mask2 = nullptr;
    SpriteRenderer *inside = nullptr, *outside = nullptr, *other = nullptr;
};

TEST_P(Masks, InsideAndOutsideActOnlyWithinTheirGroup) {
    // mask1 covers x in [-2.5, -1.5] at y 0 only; it does not reach y = 2.
    EXPECT_EQ(at(-2, 0), kRed);      // inside sprite, inside its mask
    EXPECT_EQ(at(0, 0), kBlack);     // inside sprite, outside its mask
    EXPECT_EQ(at(-2, 2), kBlue);     // outside sprite: mask1 is not there
    EXPECT_EQ(at(1, 2), kBlue);
    EXPECT_EQ(at(5, -2), kGreen);    // group 2 inside its own mask
    EXPECT_EQ(at(3, -2), kBlack);    // group 2 outside its mask, though group 1's masks are elsewhere

    // Move mask1 up over the outside sprite: it cuts a hole there and the inside sprite vanishes.
    mask1->transform().setLocalPosition({-2, 2, 0});
    redraw();
    EXPECT_EQ(at(-2, 2), kBlack);
    EXPECT_EQ(at(0, 2), kBlue);
    EXPECT_EQ(at(-2, 0), kBlack);
    EXPECT_EQ(at(5, -2), kGreen);
}

TEST_P(Masks, SwitchedOffMaskHidesInsideAndShowsOutside) {
    mask1->transform().setLocalPosition({-2, 2, 0});
    for (int way = 0; way < 2; ++way) {
        if (way == 0) mask1->setEnabled(false);
        else mask1->setEnabled(true), mask1->gameObject().setActive(false);
        redraw();
        EXPECT_EQ(at(-2, 0), kBlack) << way;
        EXPECT_EQ(at(-2, 2), kBlue) << way;
        EXPECT_EQ(at(5, -2), kGreen) << way;
    }
}

TEST_P(Masks, MaskedSpritesKeepTheirPlaceInTheDrawOrderAndTheirAlpha) {
    // An unmasked white sprite between the masked red one (below) and a second masked one (above).
    auto& middle = sprite("middle", "white.svg", {-2, 0, 0});
    middle.sortingOrder = 1;
    middle.transform().setLocalScale({0.5f, 1, 1});  // x in [-2.25, -1.75]
    auto& top = sprite("top", "white.svg", {-2.5f, 0, 0});
    top.sortingOrder = 2;
    top.color = {0, 0, 1, 0.5f};
    top.maskMode = MaskMode::visibleInsideMask;
    top.maskGroup = 1;
    EXPECT_EQ(at(-2, 0), kWhite);
    EXPECT_TRUE(near(at(-2.4f, 0), {128, 0, 128})) << at(-2.4f, 0);  // half blue over red
    EXPECT_EQ(at(-1.6f, 0), kRed);
}

INSTANTIATE_TEST_SUITE_P(Composition, Masks, ::testing::Values(Composer::renderer, Composer::cpu, Composer::window),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Composer::cpu: return "Cpu";
                                 case Composer::window: return "Window";
                                 default: return "Offscreen";
                             }
                         });

// A behaviour naming pictures the way the doll's look arrays do.
class Wardrobe : public Behaviour {
    VEL_COMPONENT(Wardrobe)
public:
    VEL_FIELD(std::vector<Picture>, looks);
};

class Preload : public RenderFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        windowed = GetParam();
        RenderFixture::SetUp();
    }
};

// Windowed, a loaded scene's first frame finds its pictures ready and the others (here a hidden
// variant) arrive in the background; headless nothing is rasterised until a frame's pixels are
// wanted, and then only what that frame draws.
TEST_P(Preload, ASceneLoadMakesTheFirstFramesPicturesAndTheRestLaterOnlyInAWindow) {
    sprite("square", "white.svg", {0, 0, 0});
    auto& wardrobe = engine.createObject("wardrobe").addComponent<Wardrobe>();
    wardrobe.looks = {*Picture::parse("halves.svg"), *Picture::parse("white.svg"), *Picture::parse("gone.svg")};
    EXPECT_EQ(renderer->scenePictures().size(), 4u);
    renderer->sceneLoaded();
    EXPECT_EQ(renderer->pictures().textureCount(), windowed ? 1u : 0u);
    for (int i = 0; i < 200 && renderer->pictures().takeLoaded(std::chrono::milliseconds(5)); ++i)
        SDL_Delay(1);
    EXPECT_EQ(renderer->pictures().textureCount(), windowed ? 2u : 0u);
    if (!windowed) {
        renderer->draw(true);
        EXPECT_EQ(renderer->pictures().textureCount(), 1u);
        return;
    }
    // Resized before its first frame: the pictures come back at the new scale, all of them.
    float before = renderer->pictures().pixelScale();
    SDL_SetWindowSize(renderer->window(), width * 2, height * 2);
    renderer->draw(true);
    EXPECT_NE(renderer->pictures().pixelScale(), before);
    for (int i = 0; i < 200 && renderer->pictures().takeLoaded(std::chrono::milliseconds(5)); ++i)
        SDL_Delay(1);
    EXPECT_EQ(renderer->pictures().textureCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Output, Preload, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Window" : "Offscreen"; });

// In a window, a frame that would look exactly as the one on screen is not drawn again; any
// change, a photo or the window's own events draw it.
TEST_P(Preload, AFrameThatWouldLookTheSameIsNotDrawnAgainInAWindow) {
    if (!windowed) return;
    auto& s = sprite("square", "white.svg", {0, 0, 0});
    renderer->draw(false);
    EXPECT_TRUE(renderer->presentedLastFrame());
    renderer->draw(false);
    EXPECT_FALSE(renderer->presentedLastFrame());
    EXPECT_EQ(renderer->pixelsFilled(), 0);
    const std::vector<std::function<void()>> changes = {
        [&] { s.transform().setLocalPosition({0.01f, 0, 0}); },
        [&] { s.color = {1, 0, 0, 1}; },
        [&] { s.sprite = *Picture::parse("halves.svg"); },
        [&] { s.sortingOrder = 3, sprite("below", "white.svg", {0.2f, 0, 0}).sortingOrder = 2; },
        [&] { s.visible = false; },
        [&] {
            SDL_Event exposed{};
            exposed.type = SDL_WINDOWEVENT;
            exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
            renderer->handleEvent(exposed);
        },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        renderer->draw(false);
        EXPECT_TRUE(renderer->presentedLastFrame()) << i;
        renderer->draw(false);
        EXPECT_FALSE(renderer->presentedLastFrame()) << i;
    }
    renderer->draw(true);  // pixels wanted: drawn whatever
    EXPECT_TRUE(renderer->presentedLastFrame());
    renderer->draw(false);  // and the frame after it too: a photo's frame may leave things out
    EXPECT_TRUE(renderer->presentedLastFrame());
}

// Frames and capture -----------------------------------------------------------------------

class Photographer : public Behaviour {
    VEL_COMPONENT(Photographer)
public:
    RgbImage shot;
    bool done = false;
    Routine Shoot() {
        co_await drawnFrame();
        shot = engine().service<ScreenCapture>()->captureScreen();
        done = true;
    }
};

using Capture = RenderFixture;

TEST_F(Capture, HeadlessDrawsOnlyWhenPixelsAreWanted) {
    sprite("square", "white.svg", {0, 0, 0});
    engine.runFrames(3);
    EXPECT_EQ(renderer->framesDrawn(), 0);
    EXPECT_FALSE(renderer->captureScreen().valid());

    auto& photographer = engine.createObject("camera").addComponent<Photographer>();
    photographer.startSequence(photographer.Shoot());
    engine.runFrames(1);
    EXPECT_EQ(renderer->framesDrawn(), 1);
    ASSERT_TRUE(photographer.done);
    ASSERT_TRUE(photographer.shot.valid());
    EXPECT_EQ(photographer.shot.width, width);
    EXPECT_EQ(photographer.shot.height, height);
    engine.runFrames(2);
    EXPECT_EQ(renderer->framesDrawn(), 1);
}

TEST_F(Capture, CaptureIsTheDrawnFrameAndSurvivesPng) {
    sprite("red", "white.svg", {-9.3f, 5, 0}).color = {1, 0, 0, 1};   // reaches the top left corner
    sprite("blue", "white.svg", {9.3f, -5, 0}).color = {0, 0, 1, 1};  // bottom right
    renderer->drawFrame();
    RgbImage shot = renderer->captureScreen();
    ASSERT_TRUE(shot.valid());
    auto pixel = [&](int x, int y) {
        const auto* p = &shot.pixels[(static_cast<std::size_t>(y) * shot.width + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(0, 0), kRed);  // rows run top-down
    EXPECT_EQ(pixel(width - 1, height - 1), kBlue);
    EXPECT_EQ(pixel(width / 2, height / 2), kBlack);

    std::string error;
    auto png = encodePng(shot, &error);
    ASSERT_FALSE(png.empty()) << error;
    auto back = decodePng(png, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, shot.width);
    EXPECT_EQ(back->height, shot.height);
    EXPECT_EQ(back->pixels, shot.pixels);
}

class Letterbox : public RenderFixture {
protected:
    void SetUp() override {
        width = 400;
        height = 108;
        RenderFixture::SetUp();
    }
};

TEST_F(Letterbox, WideOutputKeepsTheDesignShapeWithBars) {
    Viewport v = renderer->viewport();
    EXPECT_EQ(v.h, 108);
    EXPECT_EQ(v.w, 192);
    EXPECT_EQ(v.x, 104);
    EXPECT_EQ(v.y, 0);
    // A sprite wider than the design is cut at its edge, not drawn into the bars.
    writeFile(assets / "huge.svg", rectSvg(4000, 100, "#ffffff"));
    sprite("huge", "huge.svg", {0, 0, 0});
    renderer->drawFrame();
    RgbImage shot = renderer->captureScreen();
    auto pixel = [&](int x, int y) {
        const auto* p = &shot.pixels[(static_cast<std::size_t>(y) * shot.width + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(200, 54), kWhite);
    EXPECT_EQ(pixel(104, 54), kWhite);
    EXPECT_EQ(pixel(103, 54), kBlack);
    EXPECT_EQ(pixel(296, 54), kBlack);
}

TEST(FitDesign, CentredAndNeverStretched) {
    struct Case {
        int w, h;
        Viewport expected;
    };
    const Case cases[] = {
        {1920, 1080, {0, 0, 1920, 1080, 1.0f}},
        {3840, 2160, {0, 0, 3840, 2160, 2.0f}},
        {1920, 1440, {0, 180, 1920, 1080, 1.0f}},  // 4:3: bars above and below
        {2560, 1080, {320, 0, 1920, 1080, 1.0f}},  // ultra-wide: bars at the sides
    };
    for (const Case& c : cases) {
        Viewport v = fitDesign(c.w, c.h);
        EXPECT_EQ(v.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.w, c.expected.w) << c.w << "x" << c.h;
        EXPECT_EQ(v.h, c.expected.h) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.scale, c.expected.scale);
    }
}

}  // namespace
}  // namespace vel::test
