// Every input a fuzz target once crashed on, replayed through the same entry (fuzz_entries.hpp):
// tests/fuzz-cases/<entry>/<case>.

#include "fuzz_entries.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(FuzzCases, EverySavedCaseRunsThroughItsReader) {
    int replayed = 0;
    for (const auto& folder : fs::directory_iterator(VELVETINA_FUZZ_CASES)) {
        const auto entry = velfuzz::entryNamed(folder.path().filename().string());
        // The folder's name picks the reader. A folder without one ends the test here, so that its
        // cases are not passed over unseen.
        ASSERT_NE(entry, nullptr) << "no fuzz entry for " << folder.path();
        for (const auto& file : fs::directory_iterator(folder.path())) {
            std::ifstream in(file.path(), std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            SCOPED_TRACE(file.path().string());
            EXPECT_NO_THROW(entry(bytes));
            ++replayed;
        }
    }
    // An empty case directory would otherwise pass without a single reader having run.
    EXPECT_GT(replayed, 0);
}

}  // namespace
