// The shipped string tables: complete, and every keyed text fits its plate in every language.

#include "app/game_hooks.hpp"
#include "platform/locale/string_table.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/system/file_text.hpp"
#include "platform/ui/widgets.hpp"
#include "support/font_ruler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace {

namespace fs = std::filesystem;

const fs::path kStrings = fs::path(VELVETINA_ASSETS_DIR) / "strings";

std::vector<std::string> shippedLanguages() {
    std::vector<std::string> languages;
    for (const auto& entry : fs::directory_iterator(kStrings))
        if (entry.path().extension() == ".json") languages.push_back(entry.path().stem().string());
    std::sort(languages.begin(), languages.end());
    return languages;
}

std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(VELVETINA_ASSETS_DIR) / "scenes"))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

using testsupport::FontRuler;

TEST(Translations, TheGameSpeaksAtLeastEightLanguagesEachWithEveryText) {
    const auto languages = shippedLanguages();
    for (const char* wanted : {"en", "de", "fr", "es", "it", "pt", "pl", "tr"})
        EXPECT_NE(std::find(languages.begin(), languages.end(), wanted), languages.end()) << wanted;

    auto englishText = vel::readFileText(kStrings / "en.json");
    ASSERT_TRUE(englishText);
    std::string error;
    auto english = vel::StringTable::parse(*englishText, "en.json", &error);
    ASSERT_TRUE(english) << error;
    for (const auto& language : languages) {
        auto text = vel::readFileText(kStrings / (language + ".json"));
        ASSERT_TRUE(text) << language;
        auto table = vel::StringTable::parse(*text, language + ".json", &error);
        ASSERT_TRUE(table) << error;
        for (const auto& [key, value] : *english) {
            auto it = table->find(key);
            EXPECT_TRUE(it != table->end() && !it->second.empty()) << language << " lacks " << key;
            // A placeholder the code fills in stays in every language.
            if (it != table->end() && value.find("{reward}") != std::string::npos) {
                EXPECT_NE(it->second.find("{reward}"), std::string::npos) << language << " " << key;
            }
        }
        for (const auto& [key, value] : *table) EXPECT_TRUE(english->contains(key)) << language << " has unknown " << key;
    }
}

TEST(Translations, EveryKeyedTextOfEverySceneFitsItsPlateInEveryLanguage) {
    FontRuler ruler;
    if (!ruler.ready()) GTEST_SKIP() << "no DejaVu Sans font (fonts-dejavu-core)";
    int checked = 0;
    std::set<std::string> keysSeen;
    for (const auto& language : shippedLanguages()) {
        auto strings = vel::StringTable::load(kStrings, {language});
        ASSERT_EQ(strings.language(), language);
        for (const auto& scene : sceneNames()) {
            vel::Engine engine;
            vel::SceneLoader loader(VELVETINA_ASSETS_DIR);
            engine.setSceneSource(&loader);
            engine.provide<vel::StringTable>(&strings);
            registerAllComponents(engine.components());
            engine.loadSceneNow(scene);
            engine.forEachObject([&](vel::GameObject& object) {
                auto* text = object.getComponent<vel::Text>();
                if (!text || text->key.empty()) return;
                keysSeen.insert(text->key);
                EXPECT_TRUE(strings.has(text->key)) << scene << ": " << object.name() << " names " << text->key;
                EXPECT_EQ(text->text, strings.text(text->key));
                // Design pixels: 100 to a world unit.
                vel::Vec3 scale = object.transform().lossyScale();
                float plate = text->size.x * 100 * std::abs(scale.x);
                int lineHeight = static_cast<int>(std::lround(text->fontSize * std::abs(scale.y)));
                int width = ruler.width(text->text, lineHeight);
                EXPECT_GE(width, 0) << text->text;
                EXPECT_LE(width, plate) << language << ", " << scene << ": \"" << text->text << "\" is " << width
                                        << " px wide on a plate of " << plate << " px";
                EXPECT_LE(lineHeight, text->size.y * 100 * std::abs(scale.y)) << scene << ": " << object.name();
                ++checked;
            });
        }
    }
    EXPECT_GT(checked, 0);
    // Every text but the house ad's (drawn by the code) is shown by some scene.
    for (const auto& key : vel::StringTable::load(kStrings, {}).keys()) {
        if (key.rfind("ad.", 0) != 0) {
            EXPECT_TRUE(keysSeen.contains(key)) << "no scene shows " << key;
        }
    }
}

}  // namespace
