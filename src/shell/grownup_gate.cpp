/*
 * Holds back an action until a sum is answered correctly. ask keeps a new question and the
 * callback, then shows child 0; answer compares the pressed position with the kept question and
 * runs the callback only on a match. Whether the gate is open is read from child 0 itself, not
 * from a separate flag.
 */
#include "shell/grownup_gate.hpp"

#include "platform/core/engine.hpp"
#include "platform/system/log.hpp"

#include <algorithm>
#include <string>

velvetina::GateQuestion velvetina::makeGateQuestion(std::mt19937& random) {
    std::uniform_int_distribution<int> addend(3, 9);
    GateQuestion q;
    q.a = addend(random);
    q.b = addend(random);
    int sum = q.a + q.b;
    // Wrong answers near the sum, so the right one does not stand out.
    std::vector<int> near;
    // Gives eight different candidates without the sum: 3 + 3 gives 2 to 5 and 7 to 10, so none
    // falls below 2.
    for (int d = -4; d <= 4; ++d)
        if (d != 0) near.push_back(sum + d);
    std::shuffle(near.begin(), near.end(), random);
    q.correct = std::uniform_int_distribution<int>(0, 3)(random);
    for (int i = 0, n = 0; i < 4; ++i) q.answers[i] = i == q.correct ? sum : near[n++];
    return q;
}

void GrownUpGate::awake() {
    instance = this;
    gameObject().child(0).setActive(false);
}

void GrownUpGate::onDestroy() {
    if (instance == this) instance = nullptr;
}

bool GrownUpGate::isOpen() const { return gameObject().child(0).activeSelf(); }

void GrownUpGate::ask(std::function<void()> onPassed) {
    asked_ = velvetina::makeGateQuestion(engine().random());
    pending_ = std::move(onPassed);
    question->setText(std::to_string(asked_.a) + " + " + std::to_string(asked_.b) + " = ?");
    for (std::size_t i = 0; i < answers.size() && i < asked_.answers.size(); ++i)
        answers[i]->setText(std::to_string(asked_.answers[i]));
    gameObject().child(0).setActive(true);
}

void GrownUpGate::answer(std::string_view position) {
    if (clickSound) clickSound->play();
    int picked = vel::parseIndex(position);
    // Taken out first because close() clears pending_. Running it after close() lets the action
    // open the gate again without being undone.
    auto action = std::move(pending_);
    close();
    if (picked != asked_.correct) {
        vel::log::info("grown-up check not passed; staying in the game");
        return;
    }
    if (action) action();
}

void GrownUpGate::close() {
    pending_ = nullptr;
    gameObject().child(0).setActive(false);
}
