#include "app/texts.hpp"

#include "support/fake_env.hpp"

#include <gtest/gtest.h>

namespace {

using testsupport::envOf;

TEST(Texts, TheSettingChoosesTheLanguageOverTheSystemsAndEnglishStandsIn) {
    struct Case {
        const char* setting;
        const char* lang;
        const char* language;
    };
    const Case cases[] = {
        {"", "de_DE.UTF-8", "de"},  // the system's
        {"", "pt_BR.UTF-8", "pt"},  // no Brazilian table: the Portuguese one
        {"", "ja_JP.UTF-8", "en"},  // a language the game lacks
        {"", "C.UTF-8", "en"},
        {"tr", "de_DE.UTF-8", "tr"},  // the setting over the system
        {"fr_CA", "", "fr"},
        {"xx", "de_DE.UTF-8", "en"},  // reported, English stands in
        {"../en", "de_DE.UTF-8", "en"},
    };
    for (const auto& c : cases) {
        auto texts = vel::app::loadTexts(VELVETINA_ASSETS_DIR, c.setting, envOf({{"LANG", c.lang}}));
        EXPECT_EQ(texts.language(), c.language) << "setting \"" << c.setting << "\", LANG " << c.lang;
        EXPECT_FALSE(texts.text("levels.title").empty());
    }
    EXPECT_EQ(vel::app::loadTexts(VELVETINA_ASSETS_DIR, "de", envOf({})).text("exit.question"), "Den Salon verlassen?");
}

}  // namespace
