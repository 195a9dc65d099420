/*
 * Checks the sum that keeps children away from grown-up actions, first as a bare question
 * generator and then as a dialog in the main menu. The scene tests hand the gate an action that
 * only counts its runs, then press a right answer, a wrong answer or the close button and compare
 * the count. The last test covers the menu button that depends on a configured address.
 */
#include "shell/grownup_gate.hpp"
#include "shell/menus.hpp"
#include "shell_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using velvetina::test::MenuSource;
using velvetina::test::ShellRig;

TEST(GateQuestion, OneRightAnswerAmongFourDifferentOnes) {
    // A fixed seed feeds all 200 rounds from one generator, so a failure can be repeated.
    std::mt19937 random(1);
    std::set<int> rightPlaces;
    for (int round = 0; round < 200; ++round) {
        auto q = velvetina::makeGateQuestion(random);
        ASSERT_GE(q.a, 3);
        ASSERT_LE(q.b, 9);
        std::set<int> distinct(q.answers.begin(), q.answers.end());
        EXPECT_EQ(distinct.size(), 4u);
        EXPECT_EQ(std::count(q.answers.begin(), q.answers.end(), q.a + q.b), 1);
        EXPECT_EQ(q.answers[q.correct], q.a + q.b);
        rightPlaces.insert(q.correct);
    }
    EXPECT_EQ(rightPlaces.size(), 4u) << "the right answer is not always in the same place";
}

class GrownUpGateScene : public ::testing::Test {
protected:
    GrownUpGateScene() {
        engine.setSceneSource(&source);
        engine.loadSceneNow("MainScene");
        rig.frames(2);
    }
    ~GrownUpGateScene() override { ExitPanel::Instance = nullptr; }

    GrownUpGate& gate() {
        GrownUpGate* g = GrownUpGate::Instance();
        // An exception ends the test with a clear message, where a fatal assertion could not,
        // because a reference must be returned.
        if (!g) throw std::runtime_error("no grown-up gate in the scene");
        return *g;
    }
    // Asks with an action that counts its runs; returns the right answer's button.
    std::string ask() {
        gate().ask([this] { ++passed; });
        // A frame passes before the labels are read and a button is pressed.
        rig.frames(1);
        const auto& answers = gate().answers;
        for (std::size_t i = 0; i < answers.size(); ++i)
            if (std::stoi(answers[i]->text) == sum()) return "GrownUpGate/Dialog/Panel/Answer" + std::to_string(i);
        throw std::runtime_error("no right answer shown");
    }
    int sum() {
        std::string q = gate().question->text;  // "a + b = ?"
        // For "7 + 5 = ?" the first call reads 7 and the second reads 5 after the plus sign,
        // giving 12.
        return std::stoi(q) + std::stoi(q.substr(q.find('+') + 1));
    }

    ShellRig rig;
    vel::Engine& engine = rig.engine;
    MenuSource source{rig.loader};
    int passed = 0;
};

TEST_F(GrownUpGateScene, RateAsksAGrownUpFirst) {
    EXPECT_FALSE(gate().isOpen());
    rig.pressUi("Canvas/RateButton");
    EXPECT_TRUE(gate().isOpen());
    rig.pressUi("GrownUpGate/Dialog/Panel/Close");
    EXPECT_FALSE(gate().isOpen());
}

TEST_F(GrownUpGateScene, OnlyTheRightAnswerGoesOn) {
    std::string right = ask();
    // Swaps the last digit of the path: Answer0 becomes Answer1, and Answer1 to Answer3 become
    // Answer0. The four answers differ, so the other button is surely wrong.
    std::string wrong = right.back() == '0' ? right.substr(0, right.size() - 1) + "1"
                                            : right.substr(0, right.size() - 1) + "0";
    rig.pressUi(wrong);
    EXPECT_FALSE(gate().isOpen()) << "a wrong answer returns to the game";
    EXPECT_EQ(passed, 0);

    ask();
    rig.pressUi("GrownUpGate/Dialog/Panel/Close");
    EXPECT_EQ(passed, 0);

    right = ask();
    rig.pressUi(right);
    EXPECT_FALSE(gate().isOpen());
    EXPECT_EQ(passed, 1);
    rig.pressUi(right);  // the dialog is closed: the press reaches nothing of the gate
    EXPECT_EQ(passed, 1);
}

TEST_F(GrownUpGateScene, TheDialogCoversTheMenuWhileOpen) {
    ask();
    rig.pressUi("Canvas/PlayButton");
    // Longer than the second or so that Play takes to change the scene, so a press that got
    // through would show.
    rig.seconds(1.5);
    EXPECT_EQ(engine.sceneName(), "MainScene") << "the play button lies under the dialog";
}

TEST(MoreGames, TheButtonShowsOnlyWhenAnAddressIsSet) {
    for (bool set : {false, true}) {
        SCOPED_TRACE(set);
        ShellRig rig;
        MenuSource source{rig.loader};
        rig.engine.setSceneSource(&source);
        rig.settings = set ? vel::Settings::fromJsonText(R"({"moreGames": {"url": "https://example.org/games"}})")
                           : vel::Settings();
        rig.engine.loadSceneNow("MainScene");
        rig.frames(2);
        EXPECT_EQ(rig.engine.find("Canvas/MoreButton")->activeSelf(), set);
        // Each round builds its own engine, so the static pointer must not carry over a panel from
        // the last one.
        ExitPanel::Instance = nullptr;
    }
}

}  // namespace
