// Teeth cleaning: the toothpaste tube is tapped, then the toothbrush is rubbed over the teeth.

#include "level/level3.hpp"
#include "platform/fx/animator.hpp"
#include "stations/spa/spa_common.hpp"

using namespace velvetina::salon;
using namespace velvetina::spa;

vel::Routine level3::pasteBlink() {
    co_await vel::seconds(0.1f);
    offerTool(*paste, true);
}

void level3::pasteApplyFun() { startSequence(pasteApply(), "pasteApply"); }

vel::Routine level3::pasteApply() {
    // The tube is retired at once, so a second tap in the same frame finds it stopped.
    retireTool(*paste);
    group2->require<vel::Animator>().play("pasteApply");
    co_await vel::seconds(2.0f);
    completionFeedback(false);
    hideRays(kRaysAway);
    startSequence(brushTBlink(), "brushTBlink");
}

vel::Routine level3::brushTBlink() {
    co_await vel::seconds(1.0f);
    offerTool(*brushT, false);
}

void level3::brushTRubbing() {
    if (!teetRubSound->isPlaying()) teetRubSound->play();
    bubblesTeeth->play();
    showMeter();
    bool complete = rubFill(kRubRate);
    vel::GameObject& pasteOnBrush = brushT->child(1);
    setOpacity(*this, pasteOnBrush, 1.0f - statusSlider->value);
    if (!complete) return;

    finishRubTool(*this, *brushT, *teeth);
    teeth->setActive(false);
    setOpacity(*this, pasteOnBrush, 0.0f);
    brushT->require<vel::SpriteRenderer>().setSprite(brushT1);
    completionFeedback(false, teetRubSound.get(), bubblesTeeth.get());
    hideRays(kRaysBelow);
    startSequence("groupCome1");
}
