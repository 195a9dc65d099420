#include "platform/storage/preferences.hpp"

#include "storage/test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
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
        EXPECT_FALSE(prefs.hasKey("a"));  // a NUL or deep nesting is damage like any other
    }
    EXPECT_EQ(test::readText(dir / "prefs.json.damaged"), damaged[0]);
    EXPECT_EQ(test::readText(dir / "prefs.json.damaged-2"), damaged[1]);
    EXPECT_EQ(test::readText(dir / "prefs.json.damaged-3"), damaged[2]);
    EXPECT_FALSE(fs::exists(file));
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
