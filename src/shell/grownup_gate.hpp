#pragma once
// A check a young child cannot pass by tapping, shown before anything leaves the game (the store
// page, more games). It asks for the sum of two numbers from four answers; the right answer runs
// the pending action, a wrong one or the close button returns to the game.

#include "platform/audio/sound_source.hpp"
#include "platform/core/component.hpp"
#include "platform/ui/widgets.hpp"

#include <array>
#include <functional>
#include <random>
#include <string_view>
#include <vector>

namespace velvetina {

// Two addends from 3 to 9 and four different answers, one of them the sum, at `correct`.
struct GateQuestion {
    int a = 0;
    int b = 0;
    std::array<int, 4> answers{};
    int correct = 0;
};
GateQuestion makeGateQuestion(std::mt19937& random);

}  // namespace velvetina

// Child 0 is the dialog (dimmer, panel, texts and buttons), hidden until asked.
class GrownUpGate : public vel::Behaviour {
    VEL_COMPONENT(GrownUpGate)
public:
    static GrownUpGate* Instance() { return instance; }

    VEL_FIELD(vel::Ref<vel::Text>, question);
    VEL_FIELD(std::vector<vel::Ref<vel::Text>>, answers);
    VEL_FIELD(vel::Ref<vel::SoundSource>, clickSound);

    void awake() override;
    void onDestroy() override;

    // Shows the dialog with a new question; `onPassed` runs once if the right answer is picked.
    void ask(std::function<void()> onPassed);
    bool isOpen() const;

    // The answer buttons, bound with their position "0" to "3" as argument.
    void answer(std::string_view position);
    VEL_OPERATION(answer);
    void close();
    VEL_OPERATION(close);

private:
    inline static GrownUpGate* instance = nullptr;
    velvetina::GateQuestion asked_;
    std::function<void()> pending_;
};
