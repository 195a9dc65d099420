// The shipped string tables: complete, and every keyed text fits its plate in every language.

#include "ads/ad_settings.hpp"
#include "app/game_hooks.hpp"
#include "platform/ads/local_ad_network.hpp"
#include "platform/locale/string_table.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/system/file_text.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/parent_settings.hpp"
#include "shell/parents_corner.hpp"
#include "support/font_ruler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kStrings = fs::path(VELVETINA_ASSETS_DIR) / "strings";

// The stem is the language code: de.json gives de. A directory is listed in no set order, so the
// sort keeps the order of checks and messages steady.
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

// Compares the keys in both directions with English as the reference: a missing or empty text
// fails, and so does a key English lacks. The tables go through parse rather than load, because
// load would fill gaps from English and hide them.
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

// The dialog panel's picture has its frame in the outer seventh of its width.
constexpr std::string_view kFramedPanel = "sprites/ui/panel.svg";
// Without one seventh for the frame, 6/7 of the width is left, about 0.857, rounded to 0.86: a
// panel 700 px wide has 602 px for text.
constexpr float kPanelInside = 0.86f;

// Climbs from the text's parent, and the nearest ancestor with an Image decides. A text on a
// button inside the dialog stops at the button's picture and gives null, so it is held only to its
// own plate. The result is also null when no ancestor has an Image.
const vel::GameObject* framingPanel(const vel::GameObject& text) {
    for (const vel::GameObject* p = text.parent(); p; p = p->parent())
        if (auto* image = p->getComponent<vel::Image>()) return image->picture.path == kFramedPanel ? p : nullptr;
    return nullptr;
}

// Texts the parents' corner puts on its buttons.
const std::set<std::string> kCornerValues{"parents.hintsOff", "parents.hintsUsual", "parents.seconds",
                                          "parents.languageSystem", "parents.stickersCleared"};

TEST(Translations, EveryKeyedTextOfEverySceneFitsItsPlateInEveryLanguage) {
    FontRuler ruler;
    if (!ruler.ready()) GTEST_SKIP() << "no DejaVu Sans font (fonts-dejavu-core)";
    int checked = 0;
    std::set<std::string> keysSeen;
    for (const auto& language : shippedLanguages()) {
        auto strings = vel::StringTable::load(kStrings, {language});
        // load falls back to English without failing, so this makes sure the texts measured below
        // really are this language's.
        ASSERT_EQ(strings.language(), language);
        for (const auto& scene : sceneNames()) {
            // A fresh engine per scene keeps the objects of one scene out of the next. The scene
            // source, the string table and the component types are set before loadSceneNow, since
            // building the scene draws on them.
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
                // The loaded scene must already show the table's text for the key, so the widths
                // below are those of the text on screen.
                EXPECT_EQ(text->text, strings.text(text->key));
                // Design pixels: 100 to a world unit.
                vel::Vec3 scale = object.transform().lossyScale();
                // The scale covers the whole parent chain, and abs lets a mirrored object with a
                // negative scale count by its size. A plate 3 units wide at scale 0.5 is 3 * 100 *
                // 0.5 = 150 px.
                float plate = text->size.x * 100 * std::abs(scale.x);
                int lineHeight = static_cast<int>(std::lround(text->fontSize * std::abs(scale.y)));
                int width = ruler.width(text->text, lineHeight);
                // A negative width would pass the upper limit below, so it fails here.
                EXPECT_GE(width, 0) << text->text;
                EXPECT_LE(width, plate) << language << ", " << scene << ": \"" << text->text << "\" is " << width
                                        << " px wide on a plate of " << plate << " px";
                EXPECT_LE(lineHeight, text->size.y * 100 * std::abs(scale.y)) << scene << ": " << object.name();
                // Inside the frame of the dialog panel it sits on, where there is one.
                if (const vel::GameObject* panel = framingPanel(object)) {
                    // The text is taken as centred on its object, so its far edge lies off + width
                    // / 2 from the panel's centre. On a panel of 800 px, inner is 688 and half of
                    // it 344: a 600 px text in the centre reaches 300 and fits, but shifted by 50
                    // px it reaches 350 and fails.
                    float inner = panel->require<vel::Image>().rectWorld().size.x * 100 * kPanelInside;
                    float off = std::abs(object.transform().position().x - panel->transform().position().x) * 100;
                    EXPECT_LE(off + width / 2.0f, inner / 2) << language << ", " << scene << ": \"" << text->text
                                                             << "\" runs over the frame of " << panel->name();
                }
                ++checked;
            });
        }
    }
    // Guards against a pass in which no keyed text was found and nothing was measured.
    EXPECT_GT(checked, 0);
    // Every text but the house ad's and the parents' corner's values (set by the code, measured
    // below) is shown by some scene.
    for (const auto& key : vel::StringTable::load(kStrings, {}).keys()) {
        // rfind with start 0 can match only at the beginning, so this tests for a prefix. The keys
        // come from a load with no language asked for, which leaves the English table.
        if (key.rfind("ad.", 0) != 0 && !kCornerValues.contains(key)) {
            EXPECT_TRUE(keysSeen.contains(key)) << "no scene shows " << key;
        }
    }
}

// Where the house ad's texts land, measured in the game's font.
class MeasuringCanvas : public vel::OverlayCanvas {
public:
    struct Line {
        std::string text;
        float left, right;
    };
    MeasuringCanvas(FontRuler& ruler, vel::Vec2 size) : ruler_(ruler), size_(size) {}
    vel::Vec2 size() const override { return size_; }
    void fillRect(const vel::ScreenRect&, vel::Color) override {}
    void drawRectOutline(const vel::ScreenRect&, vel::Color, float) override {}
    void drawPicture(std::string_view, const vel::ScreenRect&, vel::Color) override {}
    // Records where the text would land and returns the width that textWidth gives, so code that
    // places text by either gets the same figure.
    float drawText(std::string_view text, vel::Vec2 topLeft, float pixelHeight, vel::Color) override {
        float width = textWidth(text, pixelHeight);
        lines.push_back({std::string(text), topLeft.x, topLeft.x + width});
        return width;
    }
    float textWidth(std::string_view text, float pixelHeight) override {
        return static_cast<float>(ruler_.width(std::string(text), static_cast<int>(std::lround(pixelHeight))));
    }
    std::vector<Line> lines;

private:
    FontRuler& ruler_;
    vel::Vec2 size_;
};

TEST(Translations, TheHouseAdFitsTheScreenInEveryLanguage) {
    FontRuler ruler;
    if (!ruler.ready()) GTEST_SKIP() << "no DejaVu Sans font (fonts-dejavu-core)";
    for (const auto& language : shippedLanguages()) {
        auto texts = vel::StringTable::load(kStrings, {language});
        vel::ads::LocalAdNetworkOptions options;
        options.latency = 0;
        options.house = velvetina::houseAd(texts);
        vel::ads::LocalAdNetwork network(options);
        network.initialize(nullptr);
        auto banner = network.createBanner("banner", {}, vel::ads::AdPosition::Top);
        banner->load({});
        network.waitIdle(5);
        // The reward line is drawn with its placeholder filled in, so only the part before the
        // brace is kept for comparison: "Watch for {reward}" would leave "Watch for ". With no
        // brace, find gives npos and substr keeps the whole line.
        const std::set<std::string> houseTexts{options.house.title, options.house.line, options.house.adLabel,
                                               options.house.rewardLine.substr(0, options.house.rewardLine.find('{'))};

        for (vel::Vec2 screen : {vel::Vec2{1920, 1080}, vel::Vec2{1024, 768}, vel::Vec2{800, 600}, vel::Vec2{608, 972}}) {
            MeasuringCanvas strip(ruler, screen);
            network.paint(strip);
            // The checks below use lines[0] as the banner's line and lines[1] as its label, so a
            // different count has to stop the test here.
            ASSERT_EQ(strip.lines.size(), 2u) << "the banner has its line and its label";
            EXPECT_EQ(strip.lines[0].text, texts.text("ad.banner"));
            EXPECT_LT(strip.lines[0].right, strip.lines[1].left)
                << language << ": the banner's line runs into its label at " << screen.x << " px";
            EXPECT_GE(strip.lines[0].left, 0) << language;
            EXPECT_LE(strip.lines[1].right, screen.x) << language;

            // Each full-screen ad shows once: a fresh one of each kind for each screen.
            std::shared_ptr<vel::ads::InterstitialAd> interstitial;
            // The callbacks hand the ads over to these locals, so waitIdle has to come before both
            // are checked and shown.
            network.loadInterstitial("full", {}, [&](auto ad, auto) { interstitial = ad; });
            std::shared_ptr<vel::ads::RewardedAd> rewarded;
            network.loadRewarded("reward", {}, [&](auto ad, auto) { rewarded = ad; });
            network.waitIdle(5);
            ASSERT_TRUE(interstitial && rewarded);
            for (auto show : {std::function<void()>([&] { interstitial->show(); }),
                              std::function<void()>([&] { rewarded->show([](const vel::ads::Reward&) {}); })}) {
                show();
                ASSERT_TRUE(network.showingFullScreen());
                MeasuringCanvas full(ruler, screen);
                network.paint(full);
                int checked = 0;
                for (const auto& line : full.lines) {
                    // The drawn reward line is longer than its stored part, hence the match by
                    // prefix. An empty text is left out because it is a prefix of every line, and
                    // the cross would then count as house text.
                    bool house = std::any_of(houseTexts.begin(), houseTexts.end(), [&](const std::string& t) {
                        return !t.empty() && line.text.rfind(t, 0) == 0;
                    });
                    if (!house) continue;  // the close button's cross
                    ++checked;
                    EXPECT_GE(line.left, 0) << language << ": " << line.text;
                    // Leaves 2 percent free at the right: on an 800 px screen a line must end by
                    // 784.
                    EXPECT_LE(line.right, screen.x * 0.98f) << language << ": \"" << line.text << "\" runs off a "
                                                            << screen.x << " px screen";
                }
                // The house ad has two lines of which one ad draws one, next to the title and the
                // label.
                EXPECT_EQ(checked, 3) << language << ": the title, the line and the label";
                network.closeFullScreenAd();
            }
        }
    }
}

// The scene test sees only what a label holds after loading. Here the values the code can set
// later are measured against their labels, without being put on them.
TEST(Translations, TheParentsCornerValuesFitTheirButtonsInEveryLanguage) {
    FontRuler ruler;
    if (!ruler.ready()) GTEST_SKIP() << "no DejaVu Sans font (fonts-dejavu-core)";
    for (const auto& language : shippedLanguages()) {
        auto strings = vel::StringTable::load(kStrings, {language});
        vel::Engine engine;
        vel::SceneLoader loader(VELVETINA_ASSETS_DIR);
        engine.setSceneSource(&loader);
        engine.provide<vel::StringTable>(&strings);
        registerAllComponents(engine.components());
        engine.loadSceneNow("ParentsCorner");
        struct Value {
            const char* path;
            std::vector<std::string> texts;
        };
        std::vector<std::string> hints{strings.text("parents.hintsUsual")};
        for (int d : velvetina::kHintDelays) hints.push_back(ParentsCorner::hintDelayText(d, strings));
        std::vector<std::string> languages;
        // The bound is inclusive, which gives one more choice than kLanguages has entries: three
        // languages would give the choices 0 to 3.
        for (int c = 0; c <= static_cast<int>(velvetina::kLanguages.size()); ++c)
            languages.push_back(ParentsCorner::languageText(c, strings));
        for (const Value& v : {Value{"Canvas/Dialog/HintsButton/Label", hints},
                               Value{"Canvas/Dialog/LanguageButton/Label", languages},
                               Value{"Canvas/Dialog/StickersNote", {strings.text("parents.stickersCleared")}}}) {
            const vel::GameObject* object = engine.find(v.path);
            ASSERT_NE(object, nullptr) << v.path;
            const auto& text = object->require<vel::Text>();
            for (const std::string& value : v.texts) {
                // Font size and plate are both taken unscaled, unlike in the scene test, so a
                // label's scale does not enter here.
                int width = ruler.width(value, static_cast<int>(std::lround(text.fontSize)));
                EXPECT_LE(width, text.size.x * 100) << language << ": \"" << value << "\" on " << v.path;
            }
        }
    }
}

}  // namespace
