/*
 * Checks when a sound source counts as playing, how the audio system hands out channels, and how
 * long it takes a clip to be. Most tests build a rig that writes a half-second tone, gives the
 * engine its asset paths and adds the audio system in one mode; they then advance time by engine
 * frames instead of waiting. The later tests turn to the bundled clips and compare the length read
 * from OGG headers with the decoded one. The SDL driver variable belongs to the whole process, so
 * it must be set before an audio system is built, and the test that breaks it puts the dummy
 * driver back.
 */
#include "platform/audio/audio_system.hpp"
#include "platform/audio/ogg_length.hpp"
#include "platform/audio/sound_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/scene/asset_paths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vel::AudioMode;
using vel::AudioSystem;
using vel::Engine;
using vel::GameObject;
using vel::SoundSource;

constexpr double kFrame = 1.0 / 60.0;

// Low byte first, as WAV files store numbers, whatever the byte order of the machine. put32 builds
// on it by writing the low half before the high one.
void put16(std::ofstream& out, std::uint16_t v) { out.put(char(v & 0xff)).put(char(v >> 8)); }
void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, std::uint16_t(v & 0xffff));
    put16(out, std::uint16_t(v >> 16));
}

// A mono 16-bit tone of `seconds`, written under <assets>/audio/.
void writeTone(const fs::path& file, double seconds) {
    const std::uint32_t rate = 22050;
    // Half a second gives 11025 frames, and so 22050 bytes of samples.
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of remaining header plus
    // the samples, 22086 for half a second.
    put32(out, 36 + frames * 2);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, rate);
    // Bytes per second, then bytes per frame, then bits per sample. They must agree with the mono
    // 16-bit format declared above.
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, frames * 2);
    // The sine goes negative, so each sample passes through a signed 16-bit type first; converting
    // a negative double straight to an unsigned type is undefined. The peak of 8000 fits well
    // within 16 bits.
    for (std::uint32_t i = 0; i < frames; ++i)
        put16(out, std::uint16_t(std::int16_t(8000 * std::sin(i * 0.05))));
}

// The engine keeps a pointer to the asset paths, so they are declared first and thus destroyed
// last. The audio system belongs to the engine, and the pointer here only refers to it.
struct Rig {
    vel::AssetPaths assets;
    Engine engine;
    AudioSystem* audio = nullptr;

    explicit Rig(AudioMode mode) {
        // A folder named after the running test keeps the files of different tests apart. Rigs
        // built within one test share it and write the same tone again.
        assets.root = fs::path(VELVETINA_TEST_TMP) / "audio" /
                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
        writeTone(assets.root / "audio/tone.wav", 0.5);
        engine.provide(&assets);
        if (mode == AudioMode::device) setenv("SDL_AUDIODRIVER", "dummy", 1);  // never really heard
        audio = &engine.addSystem(std::make_unique<AudioSystem>(engine, mode));
    }
    // The object is live before its clip and loop flag are set, so nothing starts here by itself
    // and the tests call play. The returned reference lasts as long as the object that holds the
    // source.
    SoundSource& source(const char* clip, bool loop = false, GameObject* holder = nullptr) {
        GameObject& object = holder ? *holder : engine.createObject("sound");
        auto& s = object.addComponent<SoundSource>();
        s.clip.path = clip;
        s.loop = loop;
        return s;
    }
};

// The mixOnly mode is left out; the length tests below use it to get really decoded clips.
const AudioMode kModes[] = {AudioMode::device, AudioMode::silent, AudioMode::off};

TEST(SoundSource, OneShotPlaysForItsLengthInEveryMode) {
    for (AudioMode mode : kModes) {
        SCOPED_TRACE(static_cast<int>(mode));
        Rig rig(mode);
        // False for the device mode too, because the rig has chosen the dummy driver.
        EXPECT_FALSE(rig.audio->audible());
        EXPECT_EQ(rig.audio->mixerOpen(), mode != AudioMode::off);
        SoundSource& chime = rig.source("audio/tone.wav");
        EXPECT_FALSE(chime.isPlaying());
        chime.play();
        EXPECT_NEAR(chime.clipLength(), 0.5f, 0.01f);
        EXPECT_TRUE(chime.isPlaying());
        // Checks 0.05 s before and after the end of the 0.5 s tone, so the test does not depend on
        // the exact frame in which it ends.
        rig.engine.runFrames(27, kFrame);  // 0.45 s
        EXPECT_TRUE(chime.isPlaying());
        rig.engine.runFrames(6, kFrame);  // 0.55 s
        EXPECT_FALSE(chime.isPlaying());

        chime.play();  // again from the start
        // Only 0.1 s into the second run, so when playing ends below it is stop that did it and
        // not the length of the clip.
        rig.engine.runFrames(6, kFrame);
        EXPECT_TRUE(chime.isPlaying());
        chime.stop();
        EXPECT_FALSE(chime.isPlaying());
    }
}

// A device that cannot be opened must not take the sounds' timing away: the system is no longer
// audible, yet its mixer is open and clips still have their lengths.
TEST(SoundSource, NoAudioDeviceRunsSilentWithKnownLengths) {
    vel::AssetPaths assets;
    assets.root = fs::path(VELVETINA_TEST_TMP) / "audio" / "no-device";
    writeTone(assets.root / "audio/tone.wav", 0.5);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        Engine engine;
        engine.provide(&assets);
        auto& audio = engine.addSystem(std::make_unique<AudioSystem>(engine, AudioMode::device));
        EXPECT_FALSE(audio.audible());
        EXPECT_TRUE(audio.mixerOpen());
        auto& tone = engine.createObject("tone").addComponent<SoundSource>();
        tone.clip.path = "audio/tone.wav";
        tone.play();
        EXPECT_NEAR(tone.clipLength(), 0.5f, 0.01f);
    }
    // Set after the block has destroyed the engine. Later tests in this process would otherwise
    // inherit the driver name that cannot be opened.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(SoundSource, LoopPlaysUntilStoppedOrDeactivated) {
    Rig rig(AudioMode::silent);
    SoundSource& rub = rig.source("audio/tone.wav", true);
    rub.play();
    // Two seconds, four times the length of the tone, so a source that ignored its loop flag would
    // have ended long before.
    rig.engine.runFrames(120, kFrame);
    EXPECT_TRUE(rub.isPlaying());
    rub.stop();
    EXPECT_FALSE(rub.isPlaying());

    rub.play();
    rub.gameObject().setActive(false);
    EXPECT_FALSE(rub.isPlaying());
    rub.play();  // an inactive source stays silent
    EXPECT_FALSE(rub.isPlaying());
    rub.gameObject().setActive(true);
    EXPECT_FALSE(rub.isPlaying()) << "no playOnAwake: activation alone does not play";
}

TEST(SoundSource, MusicHolderPlaysWhileActive) {
    Rig rig(AudioMode::silent);
    // Built apart from the engine so that the clip and both flags are in place before the object
    // wakes. With createObject the source would wake inside addComponent, before playOnAwake could
    // be set.
    auto built = std::make_unique<GameObject>(rig.engine, "music");
    auto& music = built->addComponent<SoundSource>();
    music.clip.path = "audio/tone.wav";
    music.loop = true;
    music.playOnAwake = true;
    // Taken before the move empties the pointer; the object itself stays where it is.
    GameObject& holder = *built;
    rig.engine.addRoot(std::move(built));
    EXPECT_TRUE(music.isPlaying());

    holder.setActive(false);
    EXPECT_FALSE(music.isPlaying());
    rig.engine.runFrames(3, kFrame);
    // Unlike the plain loop in the test above, a source with playOnAwake starts again on each
    // activation, not just on the first.
    holder.setActive(true);
    EXPECT_TRUE(music.isPlaying());

    rig.audio->setMuted(true);  // muted music still counts as playing
    EXPECT_TRUE(music.isPlaying());
    music.setEnabled(false);
    EXPECT_FALSE(music.isPlaying());
}

// Covers a path with no file and an empty path. The looping case matters because a loop has no end
// by time, so a failed one could count as playing forever.
TEST(SoundSource, MissingClipPlaysNothing) {
    for (AudioMode mode : kModes) {
        Rig rig(mode);
        for (bool loop : {false, true}) {
            SoundSource& lost = rig.source("audio/nowhere.ogg", loop);
            lost.play();
            EXPECT_FALSE(lost.isPlaying());
            SoundSource& empty = rig.source("", loop);
            empty.play();
            EXPECT_FALSE(empty.isPlaying());
        }
    }
}

TEST(AudioSystem, ChannelsAreOnePerHolderAndGrowOnDemand) {
    Rig rig(AudioMode::silent);
    std::vector<int> taken;
    for (int i = 0; i < 20; ++i) taken.push_back(rig.audio->acquireChannel());
    // Sorting a copy puts equal numbers side by side for adjacent_find, while the original keeps
    // the order in which the channels were taken.
    std::vector<int> sorted = taken;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a channel given twice";
    EXPECT_GE(sorted.front(), 0);
    // If the second release listed the channel as free again, both acquires below would return it
    // and two sources would share one channel. The first must get it back and the second must get
    // another.
    rig.audio->releaseChannel(taken[3]);
    rig.audio->releaseChannel(taken[3]);  // twice is harmless
    EXPECT_EQ(rig.audio->acquireChannel(), taken[3]);
    EXPECT_NE(rig.audio->acquireChannel(), taken[3]);

    Rig off(AudioMode::off);
    // With no mixer there is no channel to give, and -1 says so.
    EXPECT_EQ(off.audio->acquireChannel(), -1);
}

// An empty result means the text was accepted; anything else is the complaint. A refused path,
// absolute or climbing out with "..", leaves the clip's earlier value untouched.
TEST(SoundSource, ClipFieldStaysInsideTheAssetsFolder) {
    vel::AudioClip clip;
    EXPECT_EQ(vel::FieldText<vel::AudioClip>::parse(clip, "audio/chime.ogg"), "");
    EXPECT_EQ(clip.path, "audio/chime.ogg");
    EXPECT_NE(vel::FieldText<vel::AudioClip>::parse(clip, "/etc/passwd"), "");
    EXPECT_NE(vel::FieldText<vel::AudioClip>::parse(clip, "audio/../../secret.ogg"), "");
    EXPECT_EQ(clip.path, "audio/chime.ogg");
}

TEST(SoundSource, BundledSoundsDecode) {
    Rig rig(AudioMode::silent);
    // Changing the root after the rig is built works because the engine holds a pointer to these
    // paths, not a copy.
    rig.assets.root = VELVETINA_ASSETS_DIR;
    SoundSource& chime = rig.source("audio/chime.ogg");
    chime.play();
    EXPECT_GT(chime.clipLength(), 0.05f);
    EXPECT_TRUE(chime.isPlaying());
}

// Silent runs read an OGG clip's length from its headers; it must be the decoded length to the
// bit, or self-play would pace differently from a game that decodes.
TEST(AudioSystem, SilentLengthsOfBundledSoundsAreTheDecodedOnes) {
    Rig silent(AudioMode::silent);
    Rig decoding(AudioMode::mixOnly);
    silent.assets.root = decoding.assets.root = VELVETINA_ASSETS_DIR;
    int clips = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(VELVETINA_ASSETS_DIR) / "audio")) {
        if (entry.path().extension() != ".ogg") continue;
        vel::AudioClip clip;
        clip.path = "audio/" + entry.path().filename().string();
        SCOPED_TRACE(clip.path);
        const auto& decoded = decoding.audio->decode(clip);
        ASSERT_TRUE(decoded.ok && decoded.chunk);
        const auto& read = silent.audio->decode(clip);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.chunk, nullptr);  // not decoded
        // Compared exactly, without a tolerance, since any difference at all could shift the frame
        // in which a sound ends.
        EXPECT_EQ(read.seconds, decoded.seconds);
        ++clips;
    }
    // An empty folder, or one without OGG files, would otherwise pass with nothing compared.
    EXPECT_GT(clips, 0);
}

// A last page claiming some 2^60 samples: the headers give no length, so the clip is decoded.
TEST(AudioSystem, SilentLengthOfAHugeGranuleIsTheDecodedOne) {
    Rig silent(AudioMode::silent);
    Rig decoding(AudioMode::mixOnly);
    std::ifstream in(fs::path(VELVETINA_ASSETS_DIR) / "audio/chime.ogg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each Ogg page begins with these four letters, so the last match is taken as the start of the
    // last page, the one whose position gives the length of the stream.
    const std::size_t lastPage = bytes.rfind("OggS");
    ASSERT_NE(lastPage, std::string::npos);
    const std::uint64_t granule = (std::uint64_t{1} << 60) + 1;  // times the bytes per sample, it wraps to 16
    // The granule position is eight bytes, lowest first, starting at byte 6 of the page. The cast
    // keeps the low byte of each shifted value.
    for (int i = 0; i < 8; ++i) bytes[lastPage + 6 + static_cast<std::size_t>(i)] = static_cast<char>(granule >> (8 * i));
    std::ofstream(silent.assets.root / "audio/huge.ogg", std::ios::binary) << bytes;
    decoding.assets.root = silent.assets.root;
    vel::AudioClip clip;
    clip.path = "audio/huge.ogg";
    const auto& decoded = decoding.audio->decode(clip);
    // Asks only that both modes agree, not that the altered clip decodes.
    EXPECT_EQ(silent.audio->decode(clip).seconds, decoded.seconds);
}

TEST(AudioSystem, OggLengthNeedsWholePagesOfOneStream) {
    std::ifstream in(fs::path(VELVETINA_ASSETS_DIR) / "audio/chime.ogg", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto length = vel::oggVorbisLength(whole);
    ASSERT_TRUE(length);
    EXPECT_EQ(length->rate, 22050);
    EXPECT_EQ(length->frames, 41895u);  // 1.9 s

    std::string otherMagic = whole;
    otherMagic[1] = 'x';
    std::string otherSerial = whole;  // the first page of another stream than the rest
    // The stream's serial number starts at byte 14 of the page header, so flipping one bit makes
    // this page belong to another stream.
    otherSerial[14] ^= 1;
    // In order: the last page cut short by one byte, less than one page header, a broken page
    // mark, the serial mismatch's counterpart of two whole files end to end, then no data and
    // plain text.
    const std::string cases[] = {whole.substr(0, whole.size() - 1), whole.substr(0, 20), otherMagic, whole + whole,
                                 "", "not an ogg file"};
    for (const std::string& bytes : cases) EXPECT_FALSE(vel::oggVorbisLength(bytes)) << bytes.size();
}

}  // namespace
