#include "platform/input/input_system.hpp"
#include "platform/input/physics_and_ui.hpp"
#include "platform/ui/widgets.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vel::Engine;
using vel::GameObject;
using vel::Vec2;
using vel::Vec3;

std::vector<std::string> clicks;

class Shop : public vel::Behaviour {
    VEL_COMPONENT(Shop)
public:
    void pick(std::string_view item) {
        GameObject* pressed = engine().system<vel::InputSystem>()->lastPressedUi();
        clicks.push_back("pick:" + std::string(item) + "@" + (pressed ? pressed->name() : "-"));
    }
    VEL_OPERATION(pick);
    void volume(float v) { clicks.push_back("volume:" + std::to_string(static_cast<int>(v * 10))); }
    VEL_OPERATION(volume);
};

class Other : public vel::Behaviour {
    VEL_COMPONENT(Other)
public:
    void pick() { clicks.push_back("other.pick"); }
    VEL_OPERATION(pick);
};

class Ui : public ::testing::Test {
protected:
    void SetUp() override {
        clicks.clear();
        vel::addPhysicsAndUiSystems(engine);
        shop = &engine.createObject("shop");
        shop->addComponent<Other>();
        shop->addComponent<Shop>();
        input = engine.system<vel::InputSystem>();
    }
    vel::Button& button(const std::string& name, Vec3 at, GameObject* parent = nullptr) {
        GameObject& o = engine.createObject(name, parent);
        o.transform().setLocalPosition(at);
        o.addComponent<vel::Image>().size = {1, 1, 0};
        auto& b = o.addComponent<vel::Button>();
        b.onClickTarget = shop;
        b.onClickComponent = "Shop";
        b.onClickOperation = "pick";
        b.onClickArgument = name;
        return b;
    }
    void play() {
        while (!input->script().idle()) engine.step(1.0 / 60);
        engine.step(1.0 / 60);
    }
    Engine engine;
    GameObject* shop = nullptr;
    vel::InputSystem* input = nullptr;
};

TEST_F(Ui, ButtonsClickThroughTheirBindingsOnARelease) {
    button("plain", {-4, 0, 0});
    button("off", {-2, 0, 0}).interactable = false;
    auto& any = button("any", {0, 0, 0});
    any.onClickComponent.clear();  // the first behaviour with the operation: Other
    any.onClickArgument.clear();
    auto& number = button("number", {2, 0, 0});
    number.onClickOperation = "volume";
    number.onClickArgument = "0.5";
    number.extraClicks = {"Shop.pick:extra", "Other.pick", "Shop.missing"};
    auto& broken = button("broken", {4, 0, 0});
    broken.onClickTarget = nullptr;

    input->script().tap({-4, 0}).tap({-2, 0}).tap({0, 0}).tap({2, 0}).tap({4, 0});
    // Pressed, then released away from the button: no click.
    input->script().press({-4, 0.2f}).dragTo({-4, 3}, 2).release();
    play();
    EXPECT_EQ(clicks, (std::vector<std::string>{"pick:plain@plain", "other.pick", "volume:5", "pick:extra@number",
                                                "other.pick"}));
    EXPECT_EQ(input->lastPressedUi()->name(), "plain");  // the last press took a UI element

    // Held look while pressed, off again after the release.
    auto& plain = *engine.find("plain")->getComponent<vel::Button>();
    input->script().press({-4, 0}).hold(1).release();
    engine.runFrames(2);
    EXPECT_TRUE(plain.held());
    EXPECT_LT(engine.find("plain")->getComponent<vel::Image>()->drawColor().r, 1.0f);
    engine.runFrames(1);
    EXPECT_FALSE(plain.held());
}

// A grid panel: ScrollRect with a viewport (child 0) holding the content of five item buttons
// one above the other, and a vertical scroll bar (child 1).
TEST_F(Ui, AListenerMayAddListeners) {
    vel::Button& b = button("grow", {0, 0, 0});
    int heard = 0;
    // Small enough to live inside the list's own storage, which the new listeners move.
    b.addListener([&b, &heard] {
        for (int i = 0; i < 32; ++i) b.addListener([] {});
        ++heard;
    });
    b.click();
    EXPECT_EQ(heard, 1);
}

class GridPanel : public Ui {
protected:
    void SetUp() override {
        Ui::SetUp();
        GameObject& panel = engine.createObject("panel");
        GameObject& viewport = engine.createObject("viewport", &panel);
        content = &engine.createObject("content", &viewport);
        content->transform().setLocalPosition({0, 0.5f, 0});
        for (int i = 0; i < 5; ++i) {
            auto& item = button(std::to_string(i), {0, -1.2f * i, 0}, content);
            engine.createObject("picture", &item.gameObject()).addComponent<vel::Image>().size = {0.8f, 0.8f, 0};
        }
        GameObject& barObject = engine.createObject("bar", &panel);
        barObject.transform().setLocalPosition({2, 0, 0});
        bar = &barObject.addComponent<vel::Scrollbar>();
        bar->vertical = true;
        bar->size = {0.3f, 2, 0};
        bar->handleSize = 0.5f;
        scroll = &panel.addComponent<vel::ScrollRect>();
        scroll->size = {3, 2, 0};
        scroll->content = content;
        scroll->verticalScrollbar = &barObject;
        scroll->linkScrollbars();
        // Content 5.8 tall in a 2-tall viewport: 3.8 units of travel.
    }
    float contentY() const { return content->transform().localPosition().y; }
    GameObject* content = nullptr;
    vel::Scrollbar* bar = nullptr;
    vel::ScrollRect* scroll = nullptr;
};

TEST_F(GridPanel, ScrollBarAndContentMoveEachOther) {
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.0f, 1e-5f);

    // The bar drives the content: at 1 the last item sits at the viewport's bottom.
    bar->setValue(1);
    EXPECT_NEAR(contentY(), 4.3f, 1e-4f);
    input->script().tap({0, -0.5f});
    play();
    EXPECT_EQ(clicks, (std::vector<std::string>{"pick:4@4"}));

    // Dragging the content moves the bar; the press that became a drag does not click.
    clicks.clear();
    input->script().press({0, 0}).dragTo({0, -1.9f}, 3).release();
    play();
    EXPECT_TRUE(clicks.empty());
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.5f, 1e-3f);
    EXPECT_NEAR(bar->value, 0.5f, 1e-3f);

    // Dragging the bar's handle moves the content: the handle travels 1 unit for the whole range.
    input->script().press({2, 0}).dragTo({2, 0.5f}, 2).release();
    play();
    EXPECT_NEAR(bar->value, 0.0f, 1e-3f);
    EXPECT_NEAR(contentY(), 0.5f, 1e-3f);

    // Content moved by code: the bar follows within the frame.
    content->transform().setLocalPosition({0, 0.5f + 3.8f * 0.25f, 0});
    engine.step(1.0 / 60);
    EXPECT_NEAR(bar->value, 0.25f, 1e-3f);
}

TEST_F(GridPanel, ItemsOutsideTheViewportCannotBePressed) {
    // Item 3 hangs below the viewport at y = -3.1; the panel behind it is not there either.
    input->script().tap({0, -3.1f}).tap({0, 0.5f});
    play();
    EXPECT_EQ(clicks, (std::vector<std::string>{"pick:0@0"}));
}

TEST_F(GridPanel, VerticalScrollingSwitchedOffAtRunTime) {
    scroll->setVertical(false);
    input->script().press({0, -0.5f}).dragTo({0, 1.5f}, 4).release();
    play();
    EXPECT_NEAR(contentY(), 0.5f, 1e-5f);
    EXPECT_NEAR(bar->value, 0.0f, 1e-5f);
    // The bar still scrolls the content by code (grids slide through their content).
    bar->setValue(0.5f);
    EXPECT_NEAR(contentY(), 0.5f + 1.9f, 1e-4f);

    scroll->setVertical(true);
    input->script().press({0, 0}).dragTo({0, 1}, 2).release();
    play();
    EXPECT_NEAR(contentY(), 0.5f + 2.9f, 1e-3f);
    EXPECT_NEAR(bar->value, 2.9f / 3.8f, 1e-3f);
}

}  // namespace
