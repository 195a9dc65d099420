/*
 * Checks how the config, data and pictures folders are worked out from environment variables and
 * the user-dirs file. The environment is a map handed in by each test, so the real one of the
 * machine plays no part. Only the last test touches the disk, with its config folder pointed at a
 * temporary one.
 */
#include "platform/system/paths.hpp"

#include "storage/test_support.hpp"
#include "support/fake_env.hpp"

#include <gtest/gtest.h>

namespace vel {
namespace {

using testsupport::envOf;

TEST(Paths, BaseDirectoriesFollowXdgWithHomeFallbacks) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string config, data;
    } cases[] = {
        {{{"HOME", "/home/ada"}}, "/home/ada/.config", "/home/ada/.local/share"},
        {{{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data"}}, "/cfg", "/data"},
        // Empty or relative values are invalid and ignored.
        {{{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", "rel/data"}},
         "/home/ada/.config", "/home/ada/.local/share"},
        {{{"HOME", "relative"}}, "./.config", "./.local/share"},
    };
    // A relative HOME is not used either: the base becomes the current folder, giving ./.config.
    // The application's folders and its prefs.json must follow from the same base.
    for (const auto& c : cases) {
        const auto env = envOf(c.env);
        EXPECT_EQ(configHome(env), c.config);
        EXPECT_EQ(dataHome(env), c.data);
        EXPECT_EQ(appConfigDir(env, "game"), std::filesystem::path(c.config) / "game");
        EXPECT_EQ(appDataDir(env, "game"), std::filesystem::path(c.data) / "game");
        EXPECT_EQ(defaultPrefsFile(env, "game"), std::filesystem::path(c.config) / "game" / "prefs.json");
    }
}

TEST(Paths, ParsesUserDirsFile) {
    const std::filesystem::path home = "/home/ada";
    // The last assignment wins, and a final line needs no line break. $HOME counts only when a
    // slash or the end follows, so $HOMEWORK is refused, and a longer variable name such as
    // XDG_PICTURES_DIR2 is no match.
    struct Case {
        std::string text;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ada/Pictures"},
        {"# comment\n  XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR = \"/srv/photos\"", "/srv/photos"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" Pics\"\n", "/home/ada/My \"Best\" Pics"},
        {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/ada/B"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ada"},
        {"XDG_PICTURES_DIR=\"relative/pics\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOMEWORK/pics\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", std::nullopt},
        {"XDG_PICTURES_DIR2=\"/other\"\n#XDG_PICTURES_DIR=\"/commented\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseUserDir(c.text, "XDG_PICTURES_DIR", home), c.expected) << c.text;
}

TEST(Paths, PicturesDirReadsUserDirsFromConfigHome) {
    test::TempDir dir;
    const auto env = envOf({{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", dir.path().string()}});
    // There is no user-dirs file yet, so the answer falls back to Pictures under HOME.
    EXPECT_EQ(picturesDir(env), "/home/ada/Pictures");

    test::writeText(dir / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // The same environment now gives another answer, so the file has to be read on each call and
    // not remembered.
    EXPECT_EQ(picturesDir(env), "/home/ada/Bilder");
}

}  // namespace
}  // namespace vel
