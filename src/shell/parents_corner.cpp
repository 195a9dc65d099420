/*
 * Runs the settings screen for grown-ups. Each button operation writes its choice to the
 * preferences first and then calls show, which reads everything back through the checked readers,
 * so the screen displays what is stored. Changing the language goes further: it replaces the
 * shared string table and reloads the scene. The corner is opened from elsewhere through
 * openParentsCorner, which needs a grown-up check in the current scene.
 */
#include "shell/parents_corner.hpp"

#include "platform/core/engine.hpp"
#include "platform/locale/language.hpp"
#include "platform/locale/string_table.hpp"
#include "platform/scene/asset_paths.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/system/log.hpp"
#include "platform/system/paths.hpp"
#include "shell/finished_levels.hpp"
#include "shell/grownup_gate.hpp"
#include "shell/parent_settings.hpp"

#include <algorithm>
#include <vector>

namespace {

vel::Preferences& prefs(const vel::Component& self) {
    return vel::need(self.engine().service<vel::Preferences>(), "preference store");
}

void stepVolume(vel::Component& self, std::string_view key, int now, std::string_view step) {
    // Only "-1" steps down; any other text steps up.
    int direction = step == "-1" ? -1 : 1;
    // The clamp keeps odd stored values in range: 90 goes up to 100, then down to 75. Storing
    // comes before applyVolumes, which reads the preferences itself.
    prefs(self).setInt(key, std::clamp(now + direction * velvetina::kVolumeStep, 0, 100));
    velvetina::applyVolumes(self.engine());
}

const std::string& text(const vel::StringTable& texts, std::string_view key) { return texts.text(key); }

}  // namespace

std::string ParentsCorner::hintDelayText(int seconds, const vel::StringTable& texts) {
    if (seconds <= 0) return text(texts, "parents.hintsOff");
    std::string line = text(texts, "parents.seconds");
    // The mark "{n}" is three characters long; a translation without it is shown unchanged.
    if (auto at = line.find("{n}"); at != std::string::npos) line.replace(at, 3, std::to_string(seconds));
    return line;
}

std::string ParentsCorner::languageText(int choice, const vel::StringTable& texts) {
    // 0 and numbers past the table both give the system's text; 2 gives "Deutsch".
    if (choice <= 0 || choice > static_cast<int>(velvetina::kLanguages.size()))
        return text(texts, "parents.languageSystem");
    return std::string(velvetina::kLanguages[static_cast<std::size_t>(choice - 1)].name);
}

void ParentsCorner::start() {
    if (version) version->setText(std::string("Velvetina ") + VELVETINA_VERSION);
    if (stickersNote) stickersNote->setText("");
    show();
}

void ParentsCorner::show() {
    const vel::Preferences& store = prefs(*this);
    const auto* texts = engine().service<vel::StringTable>();
    if (musicMeter) musicMeter->setValue(static_cast<float>(velvetina::musicVolume(store)) / 100.0f);
    if (effectsMeter) effectsMeter->setValue(static_cast<float>(velvetina::effectsVolume(store)) / 100.0f);
    // The meters above need no texts, so they are set even without a string table.
    if (!texts) return;
    // -1 stands for "not set", since 0 already means that hints are off.
    int delay = velvetina::hintDelay(store).value_or(-1);
    if (hintsValue) hintsValue->setText(delay < 0 ? text(*texts, "parents.hintsUsual") : hintDelayText(delay, *texts));
    if (languageValue) languageValue->setText(languageText(velvetina::languageChoice(store), *texts));
}

void ParentsCorner::changeMusic(std::string_view step) {
    stepVolume(*this, velvetina::kMusicVolumeKey, velvetina::musicVolume(prefs(*this)), step);
    show();
}

void ParentsCorner::changeEffects(std::string_view step) {
    stepVolume(*this, velvetina::kEffectsVolumeKey, velvetina::effectsVolume(prefs(*this)), step);
    show();
}

void ParentsCorner::nextHintDelay() {
    const auto& delays = velvetina::kHintDelays;
    auto now = velvetina::hintDelay(prefs(*this));
    auto at = now ? std::find(delays.begin(), delays.end(), *now) : delays.end();
    // Goes round 0, 3, 5, 10 and back to 0. A delay that was never set, or is not in the list,
    // also starts at 0.
    int next = at == delays.end() || at + 1 == delays.end() ? delays.front() : *(at + 1);
    prefs(*this).setInt(velvetina::kHintDelayKey, next);
    show();
}

void ParentsCorner::nextLanguage() {
    // One more state than there are languages, for the system's own: with 8 languages, 8 is
    // followed by (8 + 1) % 9 = 0.
    int next = (velvetina::languageChoice(prefs(*this)) + 1) % static_cast<int>(velvetina::kLanguages.size() + 1);
    prefs(*this).setInt(velvetina::kLanguageKey, next);
    // The texts change at once: the table is read again and the corner shown in it.
    if (auto* texts = engine().service<vel::StringTable>()) {
        // Read after the new choice is stored, as it comes from the preferences. An empty code
        // means the system's languages are looked up instead.
        std::string_view code = velvetina::languageCode(prefs(*this));
        std::vector<std::string> wanted =
            code.empty() ? vel::playerLanguages(vel::systemEnvironment()) : vel::languageCandidates(code);
        *texts = vel::StringTable::load(vel::assetPathsOf(engine()).resolve("strings"), wanted);
    }
    engine().loadScene(engine().sceneName());
}

void ParentsCorner::privacyChoices() { engine().loadScene("ConsentScene"); }

void ParentsCorner::clearStickers() {
    vel::Preferences& store = prefs(*this);
    // Only keys starting with the finished-level prefix go; volumes, hints and language are kept
    // under other keys.
    for (const std::string& key : store.keys())
        if (key.starts_with(velvetina::finishedLevelKey(""))) store.deleteKey(key);
    if (const auto* texts = engine().service<vel::StringTable>(); texts && stickersNote)
        stickersNote->setText(text(*texts, "parents.stickersCleared"));
    vel::log::info("parents' corner: the stickers are cleared");
}

void velvetina::openParentsCorner(vel::Engine& engine) {
    GrownUpGate* gate = GrownUpGate::Instance();
    if (!gate) {
        vel::log::warn("no grown-up check in this scene; the parents' corner stays closed");
        return;
    }
    // The scene loads only when the gate runs this callback. It holds the engine by reference, so
    // the engine must outlive the question.
    gate->ask([&engine] { engine.loadScene("ParentsCorner"); });
}
