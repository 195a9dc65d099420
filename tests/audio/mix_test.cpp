// The game's loudest moment, mixed by the real mixer (through the dummy driver, nothing heard)
// and caught at its output: a completion chime, the doll's loudest voice line, the level-up
// fanfare and the music at once never reach full scale.

#include "level/level3.hpp"
#include "level/sounds_manager.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/audio/limiter.hpp"
#include "platform/audio/sound_source.hpp"
#include "support/game_engine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The engine is stepped only to settle the two scenes. The sound itself is made in real time by
// the mixer, so from the first play on the test waits on the clock instead of running frames.
TEST(Mix, ChimeVoiceFanfareAndMusicTogetherStayUnderFullScale) {
    vel::SceneLoader loader(VELVETINA_ASSETS_DIR);
    vel::Engine engine;
    testsupport::wireLikeTheProgram(engine, loader, vel::AudioMode::mixOnly);
    engine.loadSceneNow("MainScene");  // brings the music, kept across loads
    engine.step(1.0 / 60);
    engine.loadSceneNow("level0");
    engine.step(1.0 / 60);
    auto& audio = *engine.system<vel::AudioSystem>();
    ASSERT_TRUE(audio.audible()) << "the mix is made as if heard";

    std::mutex lock;
    std::vector<float> output;
    audio.tapOutput([&](std::span<const float> block) {
        std::lock_guard guard(lock);
        output.insert(output.end(), block.begin(), block.end());
    });
    ASSERT_NE(level3::Instance(), nullptr);
    ASSERT_NE(SoundsManagerr::Instance(), nullptr);
    ASSERT_NE(engine.find("ExitPanel/Music"), nullptr);
    level3& level = *level3::Instance();
    // Picked by clip path, not by position in the list, so reordering the voices does no harm. If
    // no voice has that path the pointer stays null and the assertion below ends the test before
    // it is used.
    vel::SoundSource* loudestVoice = nullptr;
    for (const auto& voice : SoundsManagerr::Instance()->ExpressionSound)
        if (voice->clip.path == "audio/voice_wow.ogg") loudestVoice = voice.get();
    ASSERT_NE(loudestVoice, nullptr);
    vel::SoundSource& music = engine.find("ExitPanel/Music")->require<vel::SoundSource>();
    ASSERT_TRUE(music.isPlaying());
    {
        // Drops what was caught before the three sounds start, so the size and peak below speak
        // only of the moment under test. The tap appends under the same lock.
        std::lock_guard guard(lock);
        output.clear();
    }
    level.completion->play();
    loudestVoice->play();
    level.levelUpSound->play();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    audio.tapOutput({});

    // Counted in floats, two per stereo frame: 44100 of them are 22050 frames. The 1.2 s wait
    // would give about 105840, which leaves room for a slow start.
    ASSERT_GT(output.size(), 2u * 44100 / 2) << "half a second of output at least";
    float peak = 0;
    for (float s : output) peak = std::max(peak, std::abs(s));
    // Without this lower bound a silent mix would pass both upper ones.
    EXPECT_GT(peak, 0.3f) << "the sounds were heard in the mix";
    EXPECT_LE(peak, vel::Limiter::kCeiling + 1e-4f);
    // Not implied by the line above: a kCeiling raised to 0.99 or more could still pass there, but
    // not here.
    EXPECT_LT(peak, 0.99f) << "no sample at full scale";
}

TEST(Mix, TheLimiterHoldsEveryFrameUnderItsCeilingAndLetsQuietSoundsThrough) {
    vel::Limiter limiter(44100);
    // 4410 stereo frames, a tenth of a second, of a sine that swings to 2.5 times full scale.
    std::vector<float> loud(2 * 4410);
    for (std::size_t i = 0; i < loud.size(); ++i) loud[i] = 2.5f * std::sin(static_cast<float>(i) * 0.05f);
    limiter.process(loud.data(), loud.size() / 2, 2);
    for (float s : loud) ASSERT_LE(std::abs(s), vel::Limiter::kCeiling + 1e-6f);

    // A new limiter, so no gain reduction left from the loud block can touch these samples. They
    // must come out bit for bit and in place, which also rules out a delay.
    vel::Limiter fresh(44100);
    std::vector<float> quiet{0.5f, -0.5f, 0.25f, -0.25f};
    fresh.process(quiet.data(), 2, 2);
    EXPECT_EQ(quiet, (std::vector<float>{0.5f, -0.5f, 0.25f, -0.25f}));
}

}  // namespace
