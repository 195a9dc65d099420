// Every reader of files from outside against every kind of damage: each gives one line naming the
// file, and nothing crashes, hangs or reads without bound.

#include "platform/core/engine.hpp"
#include "platform/fx/animation_clip.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/storage/settings.hpp"
#include "storage/test_support.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vel {
namespace {

namespace fs = std::filesystem;

// One way to spoil a file. `make` runs once the folders around the file exist but the file itself
// does not, and gets the reader's valid text, so a damage can either build on that text or ignore
// it.
struct Damage {
    std::string name;
    std::function<void(const fs::path& file, const std::string& valid)> make;
};

// Wraps a single 1 in `depth` pairs of brackets: nested(2, "[", "]") gives [[1]]. Openings and
// closings balance, so the depth is the only unusual thing about the text.
std::string nested(int depth, std::string_view open, std::string_view close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

std::vector<Damage> damages() {
    auto write = [](std::string text) {
        // The text is captured by value because the returned function runs long after this call's
        // parameter is gone.
        return [text](const fs::path& file, const std::string&) { test::writeText(file, text); };
    };
    // The fixed seed gives the same noise on every run and for every reader, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    return {
        {"empty", write("")},
        {"truncated", [](const fs::path& file, const std::string& valid) {
             // Half of the preferences text, 9 of its 19 characters, is {"girlSel, which breaks
             // off inside a key.
             test::writeText(file, valid.substr(0, valid.size() / 2));
         }},
        {"random bytes", write(noise)},
        {"deep arrays", write("{\"a\": " + nested(200000, "[", "]") + "}")},
        {"deep objects", write(nested(200000, "{\"a\": ", "}"))},
        {"NUL then more", [](const fs::path& file, const std::string& valid) {
             // The NUL has to be added as a counted string, since a plain literal would end before
             // it. A reader that treats the content as a C string would see only the valid part
             // and miss what follows.
             test::writeText(file, valid + std::string(1, '\0') + "{\"more\": 1}");
         }},
        {"huge", [](const fs::path& file, const std::string&) {
             test::writeText(file, "{");
             // The size is 3 GiB, and everything after the brace reads as zeros. The wide type is
             // needed because 3 << 30 does not fit a 32-bit int.
             fs::resize_file(file, std::uintmax_t{3} << 30);  // sparse: costs no disk
         }},
        {"a folder", [](const fs::path& file, const std::string&) { fs::create_directories(file); }},
        {"a FIFO", [](const fs::path& file, const std::string&) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
    };
}

// A reader: the file it reads in `dir`, valid text for it, and a run that returns its one
// message (an error's text or the warnings logged).
struct Reader {
    std::string name;
    // Relative to the test's own folder; the message must contain the full path built from it.
    std::string file;
    std::string valid;
    // On success the preferences reader returns an empty log and the others return "(loaded)";
    // anything else counts as a complaint.
    std::function<std::string(const fs::path& dir)> read;
};

// Serves both the scene and the prefab reader, since a prefab is reached through the scene that
// uses it. Only SceneError is turned into text; another kind of exception escapes and fails the
// test.
std::string sceneMessage(const fs::path& assets) {
    Engine engine;
    SceneLoader loader(assets);
    try {
        loader.build(engine, "s");
    } catch (const SceneError& error) {
        return error.what();
    }
    return "(loaded)";
}

std::vector<Reader> readers() {
    return {
        {"preferences", "prefs.json", R"({"girlSelected": 2})",
         [](const fs::path& dir) {
             test::LogCapture log;
             Preferences prefs(dir / "prefs.json");
             // After a damaged load the store must still take a value and give it back. The log is
             // read after this call, so the load and the set together may produce no more than one
             // line.
             prefs.setInt("levelSelected", 1);
             EXPECT_EQ(prefs.getInt("levelSelected"), 1);
             return log.text();
         }},
        {"settings", "settings.json", R"({"ads": {"fill": 1}})",
         [](const fs::path& dir) -> std::string {
             try {
                 Settings::load(dir / "settings.json");
             } catch (const SettingsError& error) {
                 return error.what();
             }
             return "(loaded)";
         }},
        {"scene", "scenes/s.json", R"({"objects": [{"name": "a", "children": [{"name": "b"}]}]})",
         [](const fs::path& dir) { return sceneMessage(dir); }},
        {"prefab", "prefabs/p.json", R"({"name": "p", "children": [{"name": "b"}]})",
         [](const fs::path& dir) {
             // A good scene whose one object is the prefab, so the damage lies in the prefab
             // alone. The message must then name prefabs/p.json and not the scene that led to it.
             test::writeText(dir / "scenes/s.json", R"({"objects": [{"prefab": "p"}]})");
             return sceneMessage(dir);
         }},
        {"animation clip", "animations/c.json",
         R"({"tracks": [{"property": "position", "keys": [{"time": 0, "value": [0, 0]}]}]})",
         [](const fs::path& dir) -> std::string {
             try {
                 loadClipFile(dir / "animations/c.json");
             } catch (const ClipError& error) {
                 return error.what();
             }
             return "(loaded)";
         }},
    };
}

TEST(DamagedFiles, EveryReaderNamesTheFileOnOneLineAndGoesOn) {
    for (const auto& reader : readers()) {
        for (const auto& damage : damages()) {
            // An empty settings file is one that leaves every key out.
            if (reader.name == "settings" && damage.name == "empty") continue;
            // A fresh folder for each pair, because a directory or FIFO left under the file's name
            // would stand in the way of the next damage.
            test::TempDir dir;
            for (const char* sub : {"scenes", "prefabs", "animations"}) fs::create_directories(dir / sub);
            const fs::path file = dir / reader.file;
            damage.make(file, reader.valid);
            const std::string message = reader.read(dir.path());
            const std::string where = reader.name + ", " + damage.name + ": ";
            EXPECT_NE(message.find(file.generic_string()), std::string::npos) << where << message;
            // One line: the log's own line end at most.
            EXPECT_LE(std::count(message.begin(), message.end(), '\n'), 1) << where << message;
            // The limit covers the path as well, and is far below the 4096 noise bytes, so a
            // message that echoes the whole file does not pass.
            EXPECT_LT(message.size(), 600u) << where << message;
        }
    }
}

// Backs up the test above: if a valid text did not load, a complaint about its damaged form would
// prove nothing about the damage.
TEST(DamagedFiles, TheValidTextsLoad) {
    for (const auto& reader : readers()) {
        test::TempDir dir;
        for (const char* sub : {"scenes", "prefabs", "animations"}) fs::create_directories(dir / sub);
        test::writeText(dir / reader.file, reader.valid);
        const std::string message = reader.read(dir.path());
        EXPECT_TRUE(message.empty() || message == "(loaded)") << reader.name << ": " << message;
    }
}

}  // namespace
}  // namespace vel
