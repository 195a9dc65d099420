/*
 * Tests how a locale name or a set of environment variables becomes an ordered list of languages,
 * and how that list picks a string table. The language tests call functions on given strings; the
 * table tests write small JSON files into a scratch folder and load them back. A text is looked up
 * in the chosen table first, then in en.json, and is last shown as its own key.
 */
#include "platform/locale/language.hpp"
#include "platform/locale/string_table.hpp"
#include "support/scratch.hpp"

#include "support/fake_env.hpp"
#include "storage/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the file is complete before a load
// reads it. Opening it truncates, so a second write replaces the first.
void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

using testsupport::envOf;

TEST(Language, LocaleNamesGiveTheTablesToTryMostSpecificFirst) {
    struct Case {
        const char* locale;
        std::vector<std::string> want;
    };
    // Language goes to lower case, region to upper, and codeset and modifier are cut:
    // TR_tr.ISO-8859-9@euro gives tr_TR, then tr. Candidates name table files, so a part with path
    // characters is dropped: de_../x leaves only de.
    const Case cases[] = {
        {"de_DE.UTF-8", {"de_DE", "de"}},
        {"pt_BR", {"pt_BR", "pt"}},
        {"fr", {"fr"}},
        {"TR_tr.ISO-8859-9@euro", {"tr_TR", "tr"}},
        {"es-MX", {"es_MX", "es"}},
        {"sr_RS@latin", {"sr_RS", "sr"}},
        {"C", {}},
        {"POSIX", {}},
        {"", {}},
        {"../../etc", {}},
        {"de_../x", {"de"}},
    };
    for (const auto& c : cases) EXPECT_EQ(vel::languageCandidates(c.locale), c.want) << c.locale;
}

TEST(Language, SystemLanguagesFollowGettextOrder) {
    // LC_ALL over LC_MESSAGES over LANG; LANGUAGE's list first, unless the locale is C.
    EXPECT_EQ(vel::systemLanguages(envOf({{"LANG", "it_IT.UTF-8"}})), (std::vector<std::string>{"it_IT", "it"}));
    EXPECT_EQ(vel::systemLanguages(envOf({{"LANG", "it_IT.UTF-8"}, {"LC_MESSAGES", "pl_PL.UTF-8"}})),
              (std::vector<std::string>{"pl_PL", "pl"}));
    EXPECT_EQ(vel::systemLanguages(envOf({{"LANG", "it_IT.UTF-8"}, {"LC_MESSAGES", "pl_PL"}, {"LC_ALL", "es_ES"}})),
              (std::vector<std::string>{"es_ES", "es"}));
    // Each entry of the list brings its own shorter form before the next entry: fr, then de_AT and
    // de. The locale's en_GB and en come last.
    EXPECT_EQ(vel::systemLanguages(envOf({{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", "fr:de_AT"}})),
              (std::vector<std::string>{"fr", "de_AT", "de", "en_GB", "en"}));
    EXPECT_EQ(vel::systemLanguages(envOf({{"LANG", "C.UTF-8"}, {"LANGUAGE", "fr"}})), std::vector<std::string>{});
    EXPECT_EQ(vel::systemLanguages(envOf({})), std::vector<std::string>{});
}

class StringTableFiles : public ::testing::Test {
protected:
    fs::path dir = testsupport::scratchFolder("strings");
    ~StringTableFiles() override { fs::remove_all(dir); }
};

TEST_F(StringTableFiles, TheChosenLanguageFallsBackToEnglishTextByText) {
    write(dir / "en.json", R"({"a": "Apple", "b": "Bee"})");
    write(dir / "de.json", "// German\n{\"a\": \"Apfel\"}");
    // There is no de_AT.json, so the next candidate serves, and language() names the table in use,
    // not the first one asked for.
    auto strings = vel::StringTable::load(dir, {"de_AT", "de"});
    EXPECT_EQ(strings.language(), "de");
    EXPECT_EQ(strings.text("a"), "Apfel");
    EXPECT_EQ(strings.text("b"), "Bee");
    EXPECT_EQ(strings.text("nowhere"), "nowhere");
    EXPECT_FALSE(strings.has("nowhere"));

    auto unknown = vel::StringTable::load(dir, {"ja_JP", "ja"});
    EXPECT_EQ(unknown.language(), "en");
    EXPECT_EQ(unknown.text("a"), "Apple");
}

TEST_F(StringTableFiles, ABrokenTableIsLeftOutAndTheFallbackShows) {
    write(dir / "en.json", R"({"a": "Apple"})");
    // Each text is paired with a part of the message it must cause. The third is also cut short,
    // yet the depth limit has to be what stops it.
    const std::pair<std::string, const char*> broken[] = {
        {"{\"a\": \"Apf", "syntax error"},
        {"[\"Apfel\"]", "an object of key -> text"},
        {"{\"a\": " + std::string(100, '['), "nested deeper"},
    };
    for (const auto& [text, why] : broken) {
        write(dir / "de.json", text);
        auto strings = vel::StringTable::load(dir, {"de"});
        EXPECT_EQ(strings.language(), "en") << text;
        EXPECT_EQ(strings.text("a"), "Apple") << text;
        // load gives a usable table either way, so parse is called directly to get the reason,
        // which must fit on one line.
        std::string error;
        EXPECT_FALSE(vel::StringTable::parse(text, "de.json", &error));
        EXPECT_NE(error.find(why), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// One wrong entry costs that entry alone: it shows in English, else as its key; one warning a table.
TEST_F(StringTableFiles, AWrongEntryCostsOnlyItself) {
    write(dir / "en.json", R"({"a": "Apple", "b": "Bee", "c": 7})");
    // a is wrong here but right in English, c is wrong in both, and d exists only here.
    write(dir / "de.json", R"({"a": 3, "b": "Biene", "c": ["x"], "d": "Dattel"})");
    vel::test::LogCapture log;
    auto strings = vel::StringTable::load(dir, {"de"});
    EXPECT_EQ(strings.language(), "de");
    EXPECT_EQ(strings.text("a"), "Apple");
    EXPECT_EQ(strings.text("b"), "Biene");
    EXPECT_EQ(strings.text("c"), "c");
    EXPECT_EQ(strings.text("d"), "Dattel");
    const std::string text = log.text();
    EXPECT_NE(text.find("de.json: the texts of \"a\", \"c\" are not strings; those show in the fallback language (en)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("en.json: the text of \"c\" is not a string; those show their keys"), std::string::npos) << text;
    // Three wrong entries in two tables make two lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

TEST_F(StringTableFiles, WithoutAFallbackTableTheChosenOneStillServes) {
    write(dir / "fr.json", R"({"a": "Pomme"})");
    auto strings = vel::StringTable::load(dir, {"fr"});
    EXPECT_EQ(strings.text("a"), "Pomme");
    EXPECT_EQ(strings.text("b"), "b");
}

}  // namespace
