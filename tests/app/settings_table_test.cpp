// Every setting the game reads, given every kind of wrong value in the player's settings file:
// one warning naming the key, and the game's own value is used; nothing throws.

#include "ads/ad_settings.hpp"
#include "app/program.hpp"
#include "level/tool_hint.hpp"
#include "platform/core/engine.hpp"
#include "platform/storage/settings.hpp"
#include "shell/menus.hpp"
#include "storage/test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

// What a reader made of the settings, as text to compare.
using Reader = std::function<std::string(const vel::Settings&)>;

// Joins all the ad values into one string, so a wrong value under one key that disturbs another
// field also shows as a difference. The flag needs no separator after it, as it prints as a single
// 0 or 1.
std::string adsRead(const vel::Settings& settings) {
    const velvetina::AdSettings a = velvetina::AdSettings::read(&settings);
    std::ostringstream out;
    out << a.enabled << a.bannerUnit << '|' << a.interstitialUnit << '|' << a.rewardedUnit << '|'
        << a.rewardedInterstitialUnit << '|' << a.appOpenUnit << '|' << a.keyword << '|';
    for (const auto& d : a.testDevices) out << d << ',';
    const auto& n = a.network;
    out << '|' << n.latency << '|' << n.fill << '|' << n.errorRate << '|' << n.errorMessage << '|' << n.rewardAmount
        << '|' << n.rewardType << '|' << n.seed;
    return out.str();
}

// The readers that take the settings from the engine, as the scenes' behaviours do.
std::string fromEngine(const vel::Settings& settings, const std::function<std::string(vel::Engine&)>& read) {
    vel::Engine engine;
    // The cast drops const, and some callers pass a Settings declared const, so a reader may only
    // read through the engine. The engine lives for this call alone, which is why the result is
    // returned as a string and not as a reference into it.
    engine.provide<vel::Settings>(const_cast<vel::Settings*>(&settings));
    return read(engine);
}

std::string hintDelay(const vel::Settings& settings) {
    return fromEngine(settings, [](vel::Engine& engine) {
        auto& hint = engine.createObject("hint").addComponent<ToolHint>();
        // The delay is taken after one frame, so the text shows what the component holds once the
        // engine has run, not just what it was constructed with.
        engine.step(1.0 / 60);
        return std::to_string(hint.delay);
    });
}

// The kind decides which sample values count as wrong: 2.5 is fine for seconds, too large for
// chance and not whole for count. Seconds stands for any number from zero up, so the reward amount
// uses it too.
enum class Kind { text, flag, seconds, chance, count, list };

struct Key {
    const char* name;
    Kind kind;
    Reader read;
    std::vector<Json> alsoWrong;  // values of the right type the key still refuses
};

// Values of every JSON type, and numbers below zero, fractions and ones past a chance.
bool isWrong(Kind kind, const Json& v) {
    // The type test comes first in each number case because get<double> throws on a value that is
    // not a number.
    switch (kind) {
        case Kind::text: return !v.is_string();
        case Kind::flag: return !v.is_boolean();
        case Kind::seconds: return !v.is_number() || v.get<double>() < 0;
        case Kind::chance: return !v.is_number() || v.get<double>() < 0 || v.get<double>() > 1;
        case Kind::count: return !v.is_number_integer() || v.get<double>() < 0;
        case Kind::list: return !v.is_array() || std::any_of(v.begin(), v.end(), [](const Json& i) { return !i.is_string(); });
    }
    return true;
}

const std::vector<Json>& everyKindOfValue() {
    // Json::array keeps a one-element list an array, while the nested braces at the end build the
    // object {"a": 1}.
    static const std::vector<Json> values{"text", true, 7, -3, 2.5, Json::array({1}), Json::array({"a"}),
                                          Json{{"a", 1}}};
    return values;
}

// A new setting needs a row here, with a reader whose text includes that setting; otherwise the
// comparison with the game's own value would pass without testing it. Keys that feed the same
// result share a reader.
std::vector<Key> everyKey() {
    const Reader ads = adsRead;
    const Reader store = [](const vel::Settings& s) { return fromEngine(s, velvetina::storePageUrl); };
    return {
        {"firstScene", Kind::text, vel::app::firstSceneSetting, {"../secrets", "", "Main Scene"}},
        {"language", Kind::text, [](const vel::Settings& s) { return s.getString("language"); }, {}},
        {"store.url", Kind::text, store, {}},
        {"app.id", Kind::text, store, {}},
        {"moreGames.url", Kind::text, [](const vel::Settings& s) { return fromEngine(s, velvetina::moreGamesUrl); }, {}},
        {"hints.delay", Kind::seconds, hintDelay, {}},
        {"ads.enabled", Kind::flag, ads, {}},
        {"ads.units.banner", Kind::text, ads, {}},
        {"ads.units.interstitial", Kind::text, ads, {}},
        {"ads.units.rewarded", Kind::text, ads, {}},
        {"ads.units.rewardedInterstitial", Kind::text, ads, {}},
        {"ads.units.appOpen", Kind::text, ads, {}},
        {"ads.testDevices", Kind::list, ads, {}},
        {"ads.keyword", Kind::text, ads, {}},
        {"ads.latency", Kind::seconds, ads, {}},
        {"ads.fill", Kind::chance, ads, {}},
        {"ads.errorRate", Kind::chance, ads, {}},
        {"ads.errorMessage", Kind::text, ads, {}},
        {"ads.rewardAmount", Kind::seconds, ads, {}},
        {"ads.rewardType", Kind::text, ads, {}},
        {"ads.seed", Kind::count, ads, {}},
    };
}

vel::Settings shipped() { return vel::Settings::load(std::filesystem::path(VELVETINA_ASSETS_DIR) / "settings.json"); }

// The player's file holding only `value` under the dotted `key`, over the shipped settings.
vel::Settings playerWith(const std::string& key, const Json& value) {
    // The dotted key becomes a JSON pointer, and assigning through it creates the missing objects:
    // "ads.seed" with -3 turns into "/ads/seed" and then {"ads": {"seed": -3}}.
    std::string pointer = "/" + key;
    std::replace(pointer.begin(), pointer.end(), '.', '/');
    Json document = Json::object();
    document[Json::json_pointer(pointer)] = value;
    vel::Settings player = vel::Settings::fromJsonText(document.dump(), "player.json");
    // Without these defaults there would be no game's own value to fall back on when the player's
    // is refused.
    player.setDefaults(shipped());
    return player;
}

int warnings(const std::string& log) {
    int count = 0;
    for (std::size_t at = log.find("[warning]"); at != std::string::npos; at = log.find("[warning]", at + 1)) ++count;
    return count;
}

TEST(SettingsTable, EveryWrongValueOfEveryKeyIsOneWarningAndTheGamesOwnValue) {
    for (const Key& key : everyKey()) {
        // Read before a log capture is open, so messages from this read do not enter the counts
        // below.
        const std::string builtIn = key.read(shipped());
        // Copied because the key is const. For firstScene the list grows to ten: its own three
        // strings, plus the seven samples that are not text.
        std::vector<Json> wrong = key.alsoWrong;
        for (const Json& v : everyKindOfValue())
            if (isWrong(key.kind, v)) wrong.push_back(v);
        for (const Json& value : wrong) {
            SCOPED_TRACE(std::string(key.name) + " = " + value.dump());
            // A new capture for each value starts the count at zero, and opening it before the
            // file is parsed includes warnings given while loading.
            vel::test::LogCapture log;
            const vel::Settings player = playerWith(key.name, value);
            std::string read;
            // A throw is recorded as a failure and the loop goes on to the next value.
            EXPECT_NO_THROW(read = key.read(player));
            EXPECT_EQ(read, builtIn);
            EXPECT_EQ(warnings(log.text()), 1) << log.text();
            // The quotes make the whole dotted name match, so a warning that names only a longer
            // key does not pass.
            EXPECT_NE(log.text().find(std::string("\"") + key.name + "\""), std::string::npos) << log.text();
        }
    }
}

TEST(SettingsTable, TheShippedValuesAreReadWithoutAWord) {
    // Opened before the first load, so a message from parsing the shipped file fails the test as
    // well as one from reading a key.
    vel::test::LogCapture log;
    for (const Key& key : everyKey()) key.read(shipped());
    EXPECT_EQ(log.text(), "");
}

// A part of a key that holds no object costs the keys under it their values: one warning for it.
TEST(SettingsTable, AGroupThatIsNotAnObjectIsOneWarning) {
    const std::string builtIn = adsRead(shipped());
    vel::test::LogCapture log;
    vel::Settings player = vel::Settings::fromJsonText(R"({"ads": 5})", "player.json");
    player.setDefaults(shipped());
    // Reading the ads settings looks up many keys below "ads", yet the bad group may be reported
    // only once, and the shipped values must still come through.
    EXPECT_EQ(adsRead(player), builtIn);
    EXPECT_EQ(warnings(log.text()), 1) << log.text();
    EXPECT_NE(log.text().find("\"ads\" should be an object"), std::string::npos) << log.text();
}

// A key the shipped file lacks is worth a warning, as a sign the game's files are incomplete.
TEST(SettingsTable, AKeyMissingFromTheShippedFileIsOneWarning) {
    vel::test::TempDir dir;
    vel::test::writeText(dir / "settings.json", R"({"hints": {}})");
    vel::test::LogCapture log;
    const vel::Settings settings = vel::Settings::load(dir / "settings.json");
    // No defaults are set here, so the last resort is the constant in ToolHint. Both reads use the
    // same Settings, and the second must give the same delay without repeating the warning.
    EXPECT_EQ(hintDelay(settings), std::to_string(ToolHint::kDefaultDelay));
    EXPECT_EQ(hintDelay(settings), std::to_string(ToolHint::kDefaultDelay));
    EXPECT_EQ(warnings(log.text()), 1) << log.text();
    EXPECT_NE(log.text().find("has no \"hints.delay\""), std::string::npos) << log.text();
}

}  // namespace
