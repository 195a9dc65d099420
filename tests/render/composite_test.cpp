// In a window, frames are drawn through a composite that keeps the scene between frames and
// draws again only where something changed: they must look exactly as frames drawn whole, and a
// lost target or a new size must never show what the composite held before.

#include "render/render_fixture.hpp"

#include "platform/ui/widgets.hpp"

namespace vel::test {
namespace {

class Composite : public RenderFixture {
protected:
    void SetUp() override {
        windowed = true;
        RenderFixture::SetUp();
        if (!renderer) return;
        writeFile(assets / "wide.svg", rectSvg(600, 300, "#ffffff"));
        // An opaque room over the whole design, layers on it (one half clear, one masked) and a
        // small piece moving over them.
        room = &sprite("room", "white.svg", {0, 0, 0});
        room->transform().setLocalScale({20, 11, 1});
        room->color = {0.2f, 0.3f, 0.4f, 1};
        for (int i = 0; i < 3; ++i) {
            layers[i] = &sprite("layer" + std::to_string(i), "wide.svg", {-2.0f + i, 0.5f * i, 0});
            layers[i]->sortingOrder = 1 + i;
            layers[i]->color = {1, 0.5f * i, 0.2f, i == 1 ? 0.5f : 1.0f};
        }
        mask("mask", "halves.svg", {1, -1, 0}, 1);
        masked = &sprite("masked", "wide.svg", {2, -1, 0});
        masked->sortingOrder = 5;
        masked->maskMode = MaskMode::visibleInsideMask;
        masked->maskGroup = 1;
        piece = &sprite("piece", "halves.svg", {-6, 3, 0});
        piece->sortingOrder = 9;
        GameObject& labelObject = engine.createObject("label");
        labelObject.transform().setLocalPosition({3, 3, 0});
        label = &labelObject.addComponent<Text>();
        label->size = {8, 3, 0};
        label->fontSize = 200;
        label->text = "Velvet";
    }

    RgbImage throughComposite() {
        renderer->draw(true);
        return renderer->captureScreen();
    }
    RgbImage drawnWhole() {
        renderer->setComposite(false);
        renderer->drawFrame();
        renderer->setComposite(true);
        return renderer->captureScreen();
    }
    double screensFilled() const {
        Vec2 out = renderer->outputSize();
        return static_cast<double>(renderer->pixelsFilled()) / (out.x * out.y);
    }
    void expectAsDrawnWhole(const std::string& step) {
        RgbImage shown = throughComposite();
        RgbImage whole = drawnWhole();
        ASSERT_EQ(shown.width, whole.width) << step;
        ASSERT_EQ(shown.height, whole.height) << step;
        std::size_t differ = 0;
        for (std::size_t i = 0; i < whole.pixels.size(); ++i) differ += shown.pixels[i] != whole.pixels[i];
        EXPECT_EQ(differ, 0u) << step;
    }

    SpriteRenderer* room = nullptr;
    SpriteRenderer* layers[3] = {};
    SpriteRenderer* masked = nullptr;
    SpriteRenderer* piece = nullptr;
    Text* label = nullptr;
};

TEST_F(Composite, FramesLookAsFramesDrawnWholeWhateverChanges) {
    for (int i = 0; i < 3; ++i) throughComposite();  // settles: the composite is made
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"the piece moves", [&] { piece->transform().setLocalPosition({-4, 2, 0}); }},
        {"the piece moves over the layers", [&] { piece->transform().setLocalPosition({-1, 0.5f, 0}); }},
        {"a layer under the piece is tinted", [&] { layers[0]->color = {0, 1, 0, 1}; }},
        {"the half-clear layer turns", [&] { layers[1]->transform().setLocalRotation(20); }},
        {"the masked sprite moves", [&] { masked->transform().setLocalPosition({1.5f, -1.2f, 0}); }},
        {"a layer is hidden", [&] { layers[2]->visible = false; }},
        {"a sprite is added", [&] { sprite("added", "halves.svg", {4, 3, 0}).sortingOrder = 4; }},
        {"two layers swap places", [&] { layers[0]->sortingOrder = 4, layers[1]->sortingOrder = 1; }},
        {"the room changes", [&] { room->color = {0.5f, 0.1f, 0.1f, 1}; }},
        {"the label says something else", [&] { label->text = "Velvetina"; }},
        {"the label is tinted", [&] { label->color = {0.9f, 0.1f, 0.6f, 1}; }},
        {"the label's letters grow", [&] { label->fontSize = 230; }},
        {"nothing changes", [] {}},
    };
    for (const auto& step : steps) {
        step.change();
        expectAsDrawnWhole(step.what);
        // The frame after: the change has settled and goes into the composite.
        expectAsDrawnWhole(std::string(step.what) + ", then still");
    }
    // A small move draws again little more than the piece and what lies under it.
    throughComposite();
    const double whole = screensFilled();
    piece->transform().setLocalPosition({-6, 3, 0});
    throughComposite();
    EXPECT_LT(screensFilled(), 1.3);
    EXPECT_GT(whole, 0.99);
}

// The composite's pixels may be gone with its target: the next frame is drawn whole.
TEST_F(Composite, LostTargetsAreDrawnWholeAgain) {
    for (int i = 0; i < 4; ++i) throughComposite();
    EXPECT_LE(screensFilled(), 1.0);  // a still frame: the composite copied, nothing drawn again
    for (Uint32 type : {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET}) {
        SDL_Event lost{};
        lost.type = type;
        renderer->handleEvent(lost);
        RgbImage shown = throughComposite();
        const double filled = screensFilled();
        RgbImage whole = drawnWhole();
        EXPECT_EQ(shown.pixels, whole.pixels) << type;
        EXPECT_GE(filled, screensFilled()) << type;
        EXPECT_GT(filled, 1.2) << type;
        for (int i = 0; i < 3; ++i) throughComposite();
        EXPECT_LE(screensFilled(), 1.0) << type;
    }
}

}  // namespace
}  // namespace vel::test
