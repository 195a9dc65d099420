/*
 * Keeps the last started bank reachable and plays its voice lines.
 */
#include "level/sounds_manager.hpp"

SoundsManagerr::~SoundsManagerr() {
    // A newer bank's pointer must survive this.
    if (instance == this) instance = nullptr;
}

void SoundsManagerr::start() { instance = this; }

void SoundsManagerr::speakingSound() {
    if (ExpressionSound.empty()) return;
    int r = engine().randomIndex(static_cast<int>(ExpressionSound.size()));
    vel::at(ExpressionSound, r, "ExpressionSound")->play();
}
