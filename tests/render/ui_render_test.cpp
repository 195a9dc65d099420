/*
 * Draws widgets and effects through the render fixture and checks the colour of single pixels.
 * Each test builds its objects in the fixture's engine and probes world positions, calling
 * redraw() after later changes so the next probe sees them. Probes sit just inside or outside an
 * edge, where a wrong size, clip or layer gives another colour.
 */
#include "render/render_fixture.hpp"

#include "platform/fx/fx_system.hpp"
#include "platform/fx/particle_system.hpp"
#include "platform/ui/widgets.hpp"

namespace vel::test {
namespace {

const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};

using UiDrawing = RenderFixture;

TEST_F(UiDrawing, SliderFillIsCutAtItsValue) {
    // The fill picture is white on the left half and dark on the right: a squeezed fill would
    // show dark inside the filled part.
    writeFile(assets / "fill.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"100\">"
              "<rect width=\"200\" height=\"100\" fill=\"#ffffff\"/>"
              "<rect x=\"200\" width=\"200\" height=\"100\" fill=\"#202020\"/></svg>");
    auto& slider = engine.createObject("meter").addComponent<Slider>();
    slider.size = {4, 1, 0};
    slider.fill = *Picture::parse("fill.svg");
    // The slider spans x from -2 to 2, so 0.5 ends the fill at 0. The probe at -0.3 reads the
    // picture at 1.7 / 4 = 0.425, its white half; squeezed, it would read 1.7 / 2 = 0.85, the dark
    // half.
    slider.setValue(0.5f);
    EXPECT_EQ(at(-1.5f, 0), kWhite);
    EXPECT_EQ(at(-0.3f, 0), kWhite);  // still white: the picture is cut, not squeezed
    EXPECT_EQ(at(1, 0), kBlack);
}

TEST_F(UiDrawing, ButtonPressedLookAndScrollViewClipping) {
    GameObject& buttonObject = engine.createObject("button");
    buttonObject.transform().setLocalPosition({-5, 0, 0});
    auto& image = buttonObject.addComponent<Image>();
    image.picture = *Picture::parse("white.svg");
    image.size = {4, 4, 0};
    auto& button = buttonObject.addComponent<Button>();
    button.pressedScale = 0.8f;
    // The left edge is at -5 - 2 = -7 now and at -5 - 1.6 = -6.6 when pressed, so this point is
    // covered first and bare afterwards.
    EXPECT_EQ(at(-6.85f, 0), kWhite);
    button.setHeld(true);  // pressed: darker and a little smaller
    redraw();
    Rgb pressed = at(-5, 0);
    EXPECT_LT(pressed.r, 255);
    EXPECT_GT(pressed.r, 0);
    EXPECT_EQ(at(-6.85f, 0), kBlack);

    GameObject& scroll = engine.createObject("scroll");
    scroll.transform().setLocalPosition({3, 0, 0});
    auto& view = scroll.addComponent<ScrollRect>();
    view.size = {2, 2, 0};
    GameObject& content = engine.createObject("content", &scroll);
    auto& wide = content.addComponent<Image>();
    wide.picture = *Picture::parse("white.svg");
    // Runs from -1 to 7 behind a viewport showing 2 to 4, so both outer probes fall on content
    // that has to be cut away.
    wide.size = {8, 1, 0};
    view.content = Ref<GameObject>(content);
    redraw();
    EXPECT_EQ(at(3, 0), kWhite);
    EXPECT_EQ(at(1.8f, 0), kBlack);  // content beyond the viewport is clipped
    EXPECT_EQ(at(4.2f, 0), kBlack);
}

TEST_F(UiDrawing, TouchFeedbackCanShowAboveButtons) {
    auto& image = engine.createObject("button").addComponent<Image>();
    image.picture = *Picture::parse("white.svg");
    image.size = {4, 4, 0};
    engine.addSystem(std::make_unique<FxSystem>(engine));
    auto& effect = engine.createObject("finger").addComponent<ParticleSystem>();
    effect.picture = *Picture::parse("white.svg");
    effect.playOnAwake = false;
    // Without speed the single particle stays at the origin, where the probe looks.
    effect.startSpeedMin = effect.startSpeedMax = 0;
    effect.startSizeMin = effect.startSizeMax = 1;
    effect.startColor = effect.endColor = {1, 0, 0, 1};
    effect.emit(1);
    engine.step(1.0 / 60.0);
    redraw();
    EXPECT_EQ(at(0, 0), kWhite) << "particles are drawn under the UI";
    effect.overUi = true;
    redraw();
    EXPECT_EQ(at(0, 0), (Rgb{255, 0, 0}));
}

}  // namespace
}  // namespace vel::test
