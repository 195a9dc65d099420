/*
 * Checks settings read from commented JSON text or from a file, looked up by dotted keys with a
 * fallback given at each call. Text that cannot be parsed into an object throws when it is loaded,
 * while a single wrong value only logs a warning when it is read. A lookup tries the loaded
 * settings first, then the defaults attached with setDefaults, then the caller's fallback.
 */
#include "platform/storage/settings.hpp"

#include "storage/test_support.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace vel {
namespace {

// Shared by several tests, which rely on these exact types and values: latency is a fraction,
// retries a whole number, and bannerUnit a string. Both comment styles are present, so each parse
// of it also shows that comments are accepted.
constexpr const char* kSample = R"(
// Ad settings for the local network.
{
  "ads": {
    "latency": 0.25,   /* seconds */
    "fill": true,
    "bannerUnit": "banner-1",
    "retries": 3,
    "testDevices": ["a", "b"]
  },
  "store": {"url": "https://store.example"},
  "nothing": null
}
)";

TEST(Settings, DottedKeysTypedGettersAndFallbacks) {
    const Settings settings = Settings::fromJsonText(kSample);
    EXPECT_FLOAT_EQ(settings.getFloat("ads.latency", 9), 0.25f);
    EXPECT_FLOAT_EQ(settings.getFloat("ads.retries", 9), 3.0f);  // an integer is a number too
    EXPECT_TRUE(settings.getBool("ads.fill", false));
    EXPECT_EQ(settings.getString("ads.bannerUnit", "x"), "banner-1");
    EXPECT_EQ(settings.getInt("ads.retries", 0), 3);
    EXPECT_EQ(settings.getString("store.url"), "https://store.example");
    EXPECT_EQ(settings.getStringList("ads.testDevices"), (std::vector<std::string>{"a", "b"}));

    // Absent or null keys, at any depth, give the fallback.
    EXPECT_EQ(settings.getInt("ads.missing", 42), 42);
    // The first part of the key is already absent, so the lookup has to stop there rather than
    // descend further.
    EXPECT_EQ(settings.getString("missing.deeper.key", "dflt"), "dflt");
    EXPECT_EQ(settings.getBool("nothing", true), true);
    EXPECT_FALSE(settings.has("nothing"));
    EXPECT_TRUE(settings.has("ads.fill"));

    const Settings none;
    EXPECT_EQ(none.getInt("ads.retries", 5), 5);
}

// A value of the wrong type, or out of the reader's range, never throws: one line naming the file
// and the key, once per key, and the reader's own value.
TEST(Settings, WrongValueIsOneWarningNamingFileAndKeyAndTheFallback) {
    // Declared outside the loop because the reads capture it by reference; each turn assigns a
    // freshly parsed object, so warnings already given for a key do not carry over.
    Settings settings;
    // Each fallback differs from the stored value, so a match proves the value was refused. The
    // ranges do this too: retries is 3, below the minimum of 5, and latency is 0.25, below the
    // minimum of 1.
    const std::function<bool()> reads[] = {
        [&] { return settings.getInt("ads.latency", 4) == 4; },  // a fraction for a whole number
        [&] { return settings.getInt("ads.bannerUnit", 4) == 4; },
        [&] { return settings.getInt("ads.retries", 4, SettingRange{5, 9}) == 4; },
        [&] { return settings.getFloat("ads.fill", 0.5f) == 0.5f; },
        [&] { return settings.getFloat("ads.latency", 2, SettingRange{1}) == 2; },
        [&] { return !settings.getBool("ads.retries", false); },
        [&] { return settings.getString("ads.retries", "r") == "r"; },
        [&] { return settings.getStringList("ads.bannerUnit", {"x"}) == std::vector<std::string>{"x"}; },
        [&] { return settings.getString("ads.latency.inner", "i") == "i"; },  // descends into a number
    };
    for (const auto& read : reads) {
        settings = Settings::fromJsonText(kSample, "/etc/velvetina.json");
        test::LogCapture log;
        EXPECT_TRUE(read());
        EXPECT_TRUE(read());
        const std::string what = log.text();
        ASSERT_FALSE(what.empty());
        // The first newline is also the last character, so the two reads together logged exactly
        // one line.
        EXPECT_EQ(what.find('\n'), what.size() - 1) << what;
        EXPECT_EQ(what.rfind("[warning] settings file /etc/velvetina.json: \"ads.", 0), 0u) << what;
    }
    test::LogCapture log;
    // 3000000000 is a whole number but exceeds 2147483647, the largest 32-bit int, so it is
    // refused rather than wrapped.
    EXPECT_EQ(Settings::fromJsonText(R"({"big": 3000000000})").getInt("big", 1), 1);
    // One entry that is not a string rejects the whole list; "a" is not kept on its own.
    EXPECT_EQ(Settings::fromJsonText(R"({"list": ["a", 1]})").getStringList("list"), std::vector<std::string>{});
    EXPECT_NE(log.text().find("\"big\" should be a whole number, found number 3000000000; using 1 instead"),
              std::string::npos)
        << log.text();
}

TEST(Settings, BrokenTextThrowsWithFileAndPosition) {
    // "[1, 2]" and "\"x\"" are valid JSON, but settings need an object at the top level, so they
    // fail like the malformed texts.
    for (const char* text : {"{\"a\": 1,,}", "{\"a\": \n\n tru }", "[1, 2]", "{ /* open comment", "\"x\""}) {
        try {
            Settings::fromJsonText(text, "s.json");
            ADD_FAILURE() << text;
        } catch (const SettingsError& error) {
            const std::string what = error.what();
            EXPECT_EQ(what.rfind("settings file s.json: ", 0), 0u) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
            // The JSON library's own exception prefix must not leak into the message.
            EXPECT_EQ(what.find("json.exception"), std::string::npos) << what;
        }
    }
    try {
        Settings::fromJsonText("{\"a\": \n\n tru }", "s.json");
    } catch (const SettingsError& error) {
        EXPECT_NE(std::string(error.what()).find("line 3"), std::string::npos) << error.what();
    }
    // A file with everything commented out is an empty one.
    EXPECT_EQ(Settings::fromJsonText("  // \"a\": 1\n/* \"b\": 2 */\n").getInt("a", 8), 8);
}

TEST(Settings, KeysLeftOutComeFromTheDefaults) {
    Settings player = Settings::fromJsonText(R"({"ads": {"fill": 0.5}, "firstScene": "level0"})", "player.json");
    player.setDefaults(Settings::fromJsonText(R"({"ads": {"fill": 1, "keyword": "k"}, "firstScene": "MainScene",
                                                  "store": {"url": 7}})",
                                              "shipped.json"));
    // Defaults are merged key by key, not object by object: "fill" comes from the player's "ads"
    // while "keyword", missing there, comes from the shipped one.
    EXPECT_FLOAT_EQ(player.getFloat("ads.fill"), 0.5f);
    EXPECT_EQ(player.getString("firstScene"), "level0");
    EXPECT_EQ(player.getString("ads.keyword"), "k");
    EXPECT_TRUE(player.has("ads.keyword"));
    EXPECT_EQ(player.getInt("ads.absent", 4), 4);
    // A wrong value in the player's file counts as left out; one in the defaults too.
    player = Settings::fromJsonText(R"({"ads": {"fill": "full"}})", "player.json");
    player.setDefaults(Settings::fromJsonText(R"({"ads": {"fill": 0.25}, "store": {"url": 7}})", "shipped.json"));
    test::LogCapture log;
    // "full" is not a number, so the lookup moves on to the shipped 0.25 and never reaches the
    // caller's 1. The warning reports 0.25 as the value used.
    EXPECT_FLOAT_EQ(player.getFloat("ads.fill", 1), 0.25f);
    // Here the shipped value 7 is itself of the wrong type, so the caller's fallback is what
    // remains, and the warning names shipped.json as the source.
    EXPECT_EQ(player.getString("store.url", "https://s"), "https://s");
    EXPECT_NE(log.text().find("player.json: \"ads.fill\" should be a number, found string \"full\"; using 0.25"),
              std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("shipped.json: \"store.url\""), std::string::npos) << log.text();
}

TEST(Settings, LoadsFilesAndMissingFileMeansDefaults) {
    test::TempDir dir;
    // A missing file is no error and reads as empty settings, unlike the broken file and the
    // folder below, which exist but cannot be used.
    EXPECT_EQ(Settings::load(dir / "absent.json").getInt("ads.retries", 6), 6);

    test::writeText(dir / "settings.json", kSample);
    const Settings settings = Settings::load(dir / "settings.json");
    EXPECT_EQ(settings.getInt("ads.retries"), 3);
    EXPECT_EQ(settings.source(), (dir / "settings.json").string());

    test::writeText(dir / "broken.json", "{ nope");
    EXPECT_THROW(Settings::load(dir / "broken.json"), SettingsError);
    EXPECT_THROW(Settings::load(dir.path()), SettingsError);  // a folder
}

}  // namespace
}  // namespace vel
