#include "platform/storage/preferences.hpp"

#include "storage/test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <map>
#include <thread>

namespace vel {
namespace {

namespace fs = std::filesystem;

TEST(Preferences, ValuesSurviveReopenAndMissingKeysReadZero) {
    test::TempDir dir;
    const auto file = dir / "sub" / "prefs.json";  // the folder is created on the first write
    {
        Preferences prefs(file);
        EXPECT_EQ(prefs.getInt("girlSelected"), 0);
        EXPECT_EQ(prefs.getInt("girlSelected", 7), 7);
        EXPECT_FALSE(prefs.hasKey("girlSelected"));
        prefs.setInt("girlSelected", 3);
        prefs.setInt("levelSelected", -12);
        prefs.setInt("bgsound", 1);
        prefs.deleteKey("bgsound");
        EXPECT_EQ(prefs.file(), file);
    }
    Preferences reopened(file);
    EXPECT_EQ(reopened.getInt("girlSelected"), 3);
    EXPECT_EQ(reopened.getInt("levelSelected"), -12);
    EXPECT_FALSE(reopened.hasKey("bgsound"));
    EXPECT_EQ(nlohmann::json::parse(test::readText(file)), (nlohmann::json{{"girlSelected", 3}, {"levelSelected", -12}}));
    // Only the file itself is left in the folder: no temporary files.
    EXPECT_EQ(test::listDir(dir / "sub"), std::vector<std::string>{"prefs.json"});

    reopened.deleteAll();
    EXPECT_FALSE(Preferences(file).hasKey("girlSelected"));
}

TEST(Preferences, DamagedFileReadsEmptyIsLoggedAndKeptAside) {
    const std::string cases[] = {"garbage{", "", "{\"a\": 1", "[1, 2]", "42", "\"text\""};
    for (const auto& content : cases) {
        test::TempDir dir;
        const auto file = dir / "prefs.json";
        test::writeText(file, content);
        test::LogCapture log;
        Preferences prefs(file);
        EXPECT_FALSE(prefs.hasKey("a")) << content;
        EXPECT_NE(log.text().find("[warning] preferences file " + file.string()), std::string::npos) << log.text();
        EXPECT_EQ(test::readText(dir / "prefs.json.damaged"), content);

        prefs.setInt("a", 5);
        EXPECT_EQ(Preferences(file).getInt("a"), 5) << content;
    }
}

TEST(Preferences, EachDamagedFileIsKeptBesideTheEarlierOnes) {
    test::TempDir dir;
    const auto file = dir / "prefs.json";
    const std::string damaged[] = {"first{", std::string("{\"a\": 1}\0{\"b\": 2}", 17), "{\"a\": [[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]}"};
    for (const auto& content : damaged) {
        test::writeText(file, content);
        Preferences prefs(file);
        // A NUL or deep nesting is damage like any other; what still reads whole is kept.
        EXPECT_EQ(prefs.hasKey("a"), &content == &damaged[1]);
    }
    EXPECT_EQ(test::readText(dir / "prefs.json.damaged"), damaged[0]);
    EXPECT_EQ(test::readText(dir / "prefs.json.damaged-2"), damaged[1]);
    EXPECT_EQ(test::readText(dir / "prefs.json.damaged-3"), damaged[2]);
    EXPECT_FALSE(fs::exists(file));
}

int warnings(const std::string& log) {
    int count = 0;
    for (std::size_t at = log.find("[warning]"); at != std::string::npos; at = log.find("[warning]", at + 1)) ++count;
    return count;
}

// From a damaged file every entry that still stands whole is kept, and saved at once.
TEST(Preferences, FromADamagedFileEveryEntryThatReadsWholeIsRecovered) {
    struct Case {
        std::string content;
        std::map<std::string, int> kept;
    };
    const Case cases[] = {
        {R"({"girlSelected": 2, "finished.level0": 1, "finished.le)", {{"girlSelected", 2}, {"finished.level0", 1}}},
        {R"({"a": 1, "b"; 2, "c": 3, "d": 4)", {{"a", 1}, {"c", 3}}},  // a flipped bit; "d" may be cut short
        {std::string("{\"a\": 1,\n \"b\": 2") + '\0' + "\x01, \"c\": -7 }", {{"a", 1}, {"c", -7}}},
        {R"({"a": 1.5, "b": 12, "b": 3000000000, "c": "x", "d": [1, 2], "e": 5)", {{"b", 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        test::TempDir dir;
        const auto file = dir / "prefs.json";
        test::writeText(file, c.content);
        test::LogCapture log;
        {
            Preferences prefs(file);
            for (const auto& [key, value] : c.kept) EXPECT_EQ(prefs.getInt(key, -100), value) << key;
            EXPECT_FALSE(prefs.hasKey("finished.le"));
        }
        EXPECT_EQ(warnings(log.text()), 1) << log.text();
        EXPECT_EQ(test::readText(dir / "prefs.json.damaged"), c.content);
        Preferences again(file);
        for (const auto& [key, value] : c.kept) EXPECT_EQ(again.getInt(key, -100), value) << key;
    }
}

// A later wrong value never throws away an earlier good one.
TEST(Preferences, AKeyGivenTwiceKeepsItsLastGoodValue) {
    test::TempDir dir;
    const auto file = dir / "prefs.json";
    test::writeText(file, R"({"a": 1, "a": "x", "b": "y", "b": 2, "c": 1, "c": 3, "d": {"d": 9}})");
    Preferences prefs(file);
    EXPECT_EQ(prefs.getInt("a"), 1);
    EXPECT_EQ(prefs.getInt("b"), 2);
    EXPECT_EQ(prefs.getInt("c"), 3);
    EXPECT_FALSE(prefs.hasKey("d"));
}

// When a damaged file cannot be kept aside it is never written over: one warning, and the
// choices live in memory.
TEST(Preferences, ADamagedFileThatCannotBeKeptAsideIsNeverWrittenOver) {
    for (const std::string content : {R"({"a": 3, "b)", R"({"a": 3, "b": "x"})"}) {
        SCOPED_TRACE(content);
        test::TempDir dir;
        const auto file = dir / "prefs.json";
        test::writeText(file, content);
        test::writeText(dir / "prefs.json.damaged", "earlier");
        for (int n = 2; n <= 100; ++n) test::writeText(dir / ("prefs.json.damaged-" + std::to_string(n)), "earlier");
        test::LogCapture log;
        Preferences prefs(file);
        EXPECT_EQ(prefs.getInt("a"), 3);
        prefs.setInt("girlSelected", 2);
        prefs.setInt("bgsound", 1);
        EXPECT_EQ(prefs.getInt("girlSelected"), 2);
        EXPECT_EQ(test::readText(file), content);
        EXPECT_EQ(test::readText(dir / "prefs.json.damaged-100"), "earlier");
        EXPECT_EQ(warnings(log.text()), 1) << log.text();
        EXPECT_NE(log.text().find("left as it is"), std::string::npos) << log.text();
    }
}

// A read-only file is the player's to keep: never replaced, the choices live in memory, said once.
TEST(Preferences, AReadOnlyFileIsLeftAlone) {
    for (const std::string content : {R"({"girlSelected": 4})", R"({"girlSelected": 4, "x)"}) {
        SCOPED_TRACE(content);
        test::TempDir dir;
        const auto file = dir / "prefs.json";
        test::writeText(file, content);
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        test::LogCapture log;
        Preferences prefs(file);
        EXPECT_EQ(prefs.getInt("girlSelected"), 4);
        prefs.setInt("girlSelected", 1);
        prefs.setInt("levelSelected", 2);
        EXPECT_EQ(prefs.getInt("girlSelected"), 1);
        EXPECT_EQ(warnings(log.text()), 1) << log.text();
        EXPECT_NE(log.text().find("read-only"), std::string::npos) << log.text();
        EXPECT_EQ(test::readText(file), content);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(test::listDir(dir.path()), std::vector<std::string>{"prefs.json"});
    }
}

// A link is written through to its file, atomically, and stays a link; one that leads nowhere
// readable (a loop) is left alone with a warning.
TEST(Preferences, ALinkIsWrittenThroughToItsFile) {
    test::TempDir dir;
    fs::create_directories(dir / "real");
    const auto file = dir / "prefs.json", target = dir / "real" / "mine.json";
    test::writeText(target, R"({"girlSelected": 4})");
    fs::create_symlink("real/mine.json", file);
    {
        Preferences prefs(file);
        EXPECT_EQ(prefs.getInt("girlSelected"), 4);
        prefs.setInt("bgsound", 1);
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(nlohmann::json::parse(test::readText(target)), (nlohmann::json{{"girlSelected", 4}, {"bgsound", 1}}));
    EXPECT_EQ(test::listDir(dir / "real"), std::vector<std::string>{"mine.json"});

    // A damaged file behind the link is kept aside beside it; the link stays.
    test::writeText(target, R"({"girlSelected": 3, "bg)");
    Preferences(file).setInt("bgsound", 0);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(test::readText(dir / "real" / "mine.json.damaged"), R"({"girlSelected": 3, "bg)");
    EXPECT_EQ(Preferences(file).getInt("girlSelected"), 3);

    fs::remove(file);
    fs::create_symlink("loop.json", dir / "loop.json");
    test::LogCapture log;
    Preferences looped(dir / "loop.json");
    looped.setInt("a", 1);
    EXPECT_EQ(looped.getInt("a"), 1);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "loop.json")));
    EXPECT_EQ(warnings(log.text()), 1) << log.text();
}

// A file that is there but cannot be read may hold the player's choices: the game plays with
// defaults, says so once, and never writes over it.
TEST(Preferences, AnUnreadableFileIsLeftAlone) {
    test::TempDir dir;
    const auto file = dir / "prefs.json";
    test::writeText(file, R"({"girlSelected": 4})");
    fs::permissions(file, fs::perms::none);
    fs::permissions(dir.path(), fs::perms::all);
    const int status = test::runInChild([&] {
        if (::getuid() == 0 && ::setuid(65534) != 0) return 10;  // root reads anything
        test::LogCapture log;
        Preferences prefs(file);
        if (prefs.getInt("girlSelected", -1) != -1) return 11;
        prefs.setInt("girlSelected", 1);
        prefs.setInt("levelSelected", 2);
        if (prefs.getInt("girlSelected") != 1) return 12;
        const std::string text = log.text();
        if (text.find("[warning] preferences file " + file.string() + " cannot be used") == std::string::npos)
            return 13;
        if (text.find("[warning]") != text.rfind("[warning]")) return 14;  // once
        return 0;
    });
    EXPECT_EQ(status, 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(test::readText(file), R"({"girlSelected": 4})");
    EXPECT_EQ(test::listDir(dir.path()), std::vector<std::string>{"prefs.json"});
}

TEST(Preferences, EntriesThatAreNotIntegersAreDroppedOneByOne) {
    test::TempDir dir;
    const auto file = dir / "prefs.json";
    const std::string content =
        R"({"good": 3, "neg": -4, "text": "x", "float": 1.5, "big": 1e12, "huge": 3000000000, "flag": true,
            "list": [1], "none": null})";
    test::writeText(file, content);
    test::LogCapture log;
    Preferences prefs(file);
    EXPECT_EQ(prefs.getInt("good"), 3);
    EXPECT_EQ(prefs.getInt("neg"), -4);
    for (const char* bad : {"text", "float", "big", "huge", "flag", "list", "none"}) {
        EXPECT_FALSE(prefs.hasKey(bad)) << bad;
        EXPECT_NE(log.text().find(std::string("\"") + bad + "\""), std::string::npos) << bad;
    }
    EXPECT_NE(log.text().find(file.string()), std::string::npos);
    // The original is still available after the next write rewrites the file.
    prefs.setInt("good", 4);
    EXPECT_EQ(test::readText(dir / "prefs.json.damaged"), content);
}

TEST(Preferences, FailedWriteKeepsValueInMemoryAndOldFileIntact) {
    test::TempDir dir;
    // A folder that cannot exist (its parent is a file) fails even for root.
    test::writeText(dir / "file", "x");
    {
        test::LogCapture log;
        Preferences prefs(dir / "file" / "prefs.json");
        prefs.setInt("a", 1);
        EXPECT_EQ(prefs.getInt("a"), 1);
        EXPECT_NE(log.text().find("cannot save preferences to " + (dir / "file" / "prefs.json").string()),
                  std::string::npos);
    }

    // A write cut short (file size limit, as on a full disk) must not touch the old file; once
    // writing works again, the next change saves everything held in memory.
    const auto file = dir / "prefs.json";
    Preferences(file).setInt("a", 1);
    const std::string before = test::readText(file);
    const int status = test::runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        Preferences prefs(file);
        prefs.setInt("a", 2);
        prefs.setInt("b", 123456);
        if (prefs.getInt("a") != 2 || prefs.getInt("b") != 123456) return 11;
        if (test::readText(file) != before) return 12;
        if (test::listDir(file.parent_path()).size() != 2) return 13;  // no temporary file left
        limit.rlim_cur = RLIM_INFINITY;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 14;
        prefs.setInt("c", 1);
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(nlohmann::json::parse(test::readText(file)), (nlohmann::json{{"a", 2}, {"b", 123456}, {"c", 1}}));
}

// Write n sets key "k<n % 5>" to n. A file that holds the state after write j therefore has, for
// every key, the largest n <= j with that remainder, and no other values.
void expectStateOfOneWrite(const Preferences& prefs, int round) {
    int latest = -1;
    for (int k = 0; k < 5; ++k)
        if (prefs.hasKey("k" + std::to_string(k))) latest = std::max(latest, prefs.getInt("k" + std::to_string(k)));
    ASSERT_GE(latest, 0) << "round " << round << ": nothing was saved";
    for (int k = 0; k < 5; ++k) {
        int expected = latest - ((latest - k) % 5 + 5) % 5;
        const std::string key = "k" + std::to_string(k);
        if (expected < 0)
            EXPECT_FALSE(prefs.hasKey(key)) << "round " << round;
        else
            EXPECT_EQ(prefs.getInt(key, -1), expected) << "round " << round << " key " << key;
    }
}

TEST(Preferences, KillDuringBurstOfWritesLeavesOneCompleteWrite) {
    test::TempDir dir;
    const auto file = dir / "prefs.json";
    for (int round = 0; round < 6; ++round) {
        std::filesystem::remove(file);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            Preferences prefs(file);
            for (int n = 0; n < 1000000; ++n) {
                prefs.setInt("k" + std::to_string(n % 5), n);
                if (n == 20) (void)!::write(ready[1], "x", 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + round * 3700));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer finished before it was killed";

        test::LogCapture log;
        Preferences prefs(file);
        EXPECT_EQ(log.text().find("damaged"), std::string::npos) << log.text();
        expectStateOfOneWrite(prefs, round);
        // An unfinished temporary file of the dead writer is cleaned up on the next open.
        EXPECT_EQ(test::listDir(dir.path()), std::vector<std::string>{"prefs.json"}) << "round " << round;
    }
}

}  // namespace
}  // namespace vel
