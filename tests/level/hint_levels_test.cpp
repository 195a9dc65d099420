// The hint in every real level scene points at something the child can use at that moment: an
// offered tool, a button a level's rows let a child press, or a picture to drag onto the doll.

#include "level/autoplay.hpp"
#include "level/drag_tool.hpp"
#include "level/tool_hint.hpp"
#include "level/tool_rows.hpp"
#include "level/tool_use.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/menu_autoplay.hpp"
#include "support/scene_rig.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

ToolHint& hintOf(vel::Engine& engine) {
    ToolHint* hint = nullptr;
    engine.forEachObject([&](vel::GameObject& o) {
        if (auto* h = o.getComponent<ToolHint>()) hint = h;
    });
    if (!hint) throw std::runtime_error("no hint in the scene");
    return *hint;
}

// Empty when `o` is something a child can use now, else why not.
std::string notUsable(vel::Engine& engine, const vel::GameObject& o) {
    auto tools = velvetina::offeredTools(engine);
    if (std::find(tools.begin(), tools.end(), &o) != tools.end()) return {};
    if (auto* button = o.getComponent<vel::Button>()) {
        auto pressable = velvetina::pressableButtons(engine);
        if (std::find(pressable.begin(), pressable.end(), button) == pressable.end()) return o.name() + " is not pressable";
        bool named = false;
        velvetina::ToolRowRegistry::global().forEachButton([&](const velvetina::ButtonRow& row) {
            named = named || row.operation == button->onClickOperation;
            return !named;
        });
        return named ? std::string() : o.name() + " is a button no step uses";
    }
    bool piece = false;
    velvetina::ToolRowRegistry::global().forEachDrop([&](const velvetina::DropRow& row) {
        piece = piece || (row.piece.matches(o) && velvetina::colliderOn(o));
        return !piece;
    });
    return piece ? std::string() : o.name() + " is neither an offered tool, a button nor a picture to drag";
}

class HintInEveryLevel : public ::testing::TestWithParam<const char*> {};

TEST_P(HintInEveryLevel, ItShowsAtTheStartAndOnlyEverOnWhatCanBeUsed) {
    testsupport::SceneRig rig(GetParam());
    ToolHint& hint = hintOf(rig.engine);
    rig.seconds(12);  // the first tray or grid comes in, then the child waits
    ASSERT_NE(hint.pointsAt(), nullptr) << "a child who waits at the start is shown what to do";
    EXPECT_EQ(notUsable(rig.engine, *hint.pointsAt()), "");

    // Played through with a short wait before hints, so they show between the player's moves.
    hint.delay = 0.02f;
    std::ostringstream out;
    vel::AutoplayReport report(out);
    velvetina::LevelAutoplay player(report, {.stuckSeconds = 20, .shortcuts = {"skip"}});
    player.start(rig.engine);
    auto photoPressed = [&] { return out.str().find("autoplay: press cameraBtn") != std::string::npos; };
    int shown = 0;
    const vel::GameObject* last = nullptr;
    // The player dawdles a little whenever the offer changes, as a child looks before acting.
    std::size_t offered = 0;
    int dawdle = 0;
    for (int i = 0; i < 40000 && !player.finished() && !photoPressed(); ++i) {
        std::size_t now = velvetina::offeredTools(rig.engine).size() + velvetina::pressableButtons(rig.engine).size();
        if (now != offered && rig.input->script().idle()) offered = now, dawdle = 20;
        if (dawdle > 0) --dawdle;
        else player.beforeFrame(rig.engine);
        rig.engine.step(testsupport::SceneRig::kFrame);
        const vel::GameObject* at = hint.pointsAt();
        if (!at || at == last) continue;
        last = at;
        ++shown;
        ASSERT_EQ(notUsable(rig.engine, *at), "") << "frame " << i << "\n" << out.str();
    }
    EXPECT_TRUE(photoPressed() || player.succeeded()) << player.reason() << "\n" << out.str();
    EXPECT_GT(shown, 1) << out.str();
}

INSTANTIATE_TEST_SUITE_P(Levels, HintInEveryLevel,
                         ::testing::Values("level0", "level1", "level2", "level3", "level4", "level5", "level6"));

}  // namespace
