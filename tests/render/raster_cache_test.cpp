// Rasterised pictures kept on disk: a second start rasterises nothing and draws the same pixels;
// a changed picture, a damaged entry or an unwritable folder never gives wrong pixels.

#include "render/render_fixture.hpp"
#include "storage/test_support.hpp"

#include "platform/render/picture_cache.hpp"

#include <cstring>
#include <fstream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

class RasterCacheOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        assets = scratchDir("raster-assets");
        cacheDir = scratchPath("raster-cache");  // made by the first write
        writeFile(assets / "square.svg", rectSvg(40, 30, "#3366cc"));
        writeFile(assets / "key.svg", rectSvg(20, 20, "#FF00FF"));
    }
    void TearDown() override {
        fs::remove_all(assets);
        fs::remove_all(cacheDir);
    }
    static fs::path scratchPath(const std::string& stem) { return testsupport::scratchPath(stem); }

    // A fresh cache, as a new start makes it, over the same folder.
    std::unique_ptr<PictureCache> start(std::uint64_t budget = 64u << 20) {
        return std::make_unique<PictureCache>(nullptr, assets, PictureCache::Holding::pixels,
                                              std::make_unique<RasterCache>(cacheDir, budget));
    }
    static std::uint32_t pixel(const PictureCache::Entry* entry, int x, int y) {
        const SDL_Surface& s = *entry->pixels;
        return static_cast<const std::uint32_t*>(s.pixels)[y * (s.pitch / 4) + x];
    }
    std::vector<fs::path> entries() const {
        std::vector<fs::path> out;
        std::error_code ignored;
        for (const auto& e : fs::directory_iterator(cacheDir, ignored))
            if (e.path().extension() == ".raster") out.push_back(e.path());
        return out;
    }

    fs::path assets, cacheDir;
    const Picture square = *Picture::parse("square.svg");
};

TEST_F(RasterCacheOnDisk, ASecondStartRasterisesNothingAndDrawsTheSamePixels) {
    auto first = start();
    const auto* a = first->get(square);
    const auto* green = first->get(*Picture::parse("key.svg?recolor=00ff00"));
    const auto* mask = first->getMask(square, 0.2f);
    ASSERT_TRUE(a && green && mask);
    EXPECT_EQ(first->rasterisedCount(), 3);
    EXPECT_EQ(entries().size(), 3u);

    auto second = start();
    const auto* b = second->get(square);
    const auto* green2 = second->get(*Picture::parse("key.svg?recolor=00ff00"));
    const auto* mask2 = second->getMask(square, 0.2f);
    ASSERT_TRUE(b && green2 && mask2);
    EXPECT_EQ(second->rasterisedCount(), 0);
    EXPECT_EQ(b->canvasW, a->canvasW);
    EXPECT_EQ(b->size.x, 40);
    EXPECT_EQ(b->held.x, a->held.x);
    EXPECT_EQ(pixel(b, 5, 5), pixel(a, 5, 5));
    EXPECT_EQ(pixel(green2, 5, 5), 0xFF00FF00u);
    EXPECT_EQ(pixel(mask2, 5, 5), 0xFFFFFFFFu);
    // The recoloured picture is another picture: the plain one is rasterised, not read back green.
    EXPECT_EQ(pixel(second->get(*Picture::parse("key.svg")), 5, 5), 0xFFFF00FFu);
    EXPECT_EQ(second->rasterisedCount(), 1);
}

TEST_F(RasterCacheOnDisk, AChangedPictureIsRasterisedAgainUnderTheSameName) {
    start()->get(square);
    writeFile(assets / "square.svg", rectSvg(40, 30, "#cc3366"));
    auto second = start();
    const auto* entry = second->get(square);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(second->rasterisedCount(), 1);
    EXPECT_EQ(pixel(entry, 5, 5), 0xFFCC3366u);
}

// Pictures rasterised ahead go to the disk only: nothing is held until one is asked for, and
// then it is read back, not rasterised.
TEST_F(RasterCacheOnDisk, PicturesRasterisedAheadCostNoMemoryUntilAskedFor) {
    auto cache = start();
    cache->rasteriseAhead({square, *Picture::parse("key.svg")});
    for (int i = 0; i < 2000 && cache->takeLoaded(std::chrono::microseconds(1)); ++i) SDL_Delay(1);
    EXPECT_EQ(cache->textureCount(), 0u);
    EXPECT_EQ(entries().size(), 2u);
    ASSERT_NE(cache->get(square), nullptr);
    EXPECT_EQ(cache->rasterisedCount(), 0);
    EXPECT_EQ(cache->textureCount(), 1u);
}

// Every way an entry can be damaged reads as missing: the picture is rasterised again, right,
// and the entry written anew (the next start reads it back).
TEST_F(RasterCacheOnDisk, ADamagedEntryIsRasterisedAgainAndReplaced) {
    const std::vector<std::pair<const char*, std::function<void(std::string&)>>> damages = {
        {"cut short", [](std::string& b) { b.resize(b.size() - 7); }},
        {"emptied", [](std::string& b) { b.clear(); }},
        {"a pixel changed", [](std::string& b) { b[b.size() - 20] ^= 0x40; }},
        {"a header field changed", [](std::string& b) { b[12] ^= 0x01; }},
        {"grown", [](std::string& b) { b += "extra"; }},
        {"not an entry", [](std::string& b) { b = std::string(b.size(), 'x'); }},
    };
    auto first = start();
    const std::uint32_t right = pixel(first->get(square), 5, 5);
    ASSERT_EQ(entries().size(), 1u);
    const fs::path file = entries().front();
    for (const auto& [what, damage] : damages) {
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        damage(bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        auto again = start();
        const auto* entry = again->get(square);
        ASSERT_NE(entry, nullptr) << what;
        EXPECT_EQ(again->rasterisedCount(), 1) << what;
        EXPECT_EQ(pixel(entry, 5, 5), right) << what;
        auto next = start();
        next->get(square);
        EXPECT_EQ(next->rasterisedCount(), 0) << what;
    }
}

// A folder that cannot be made costs one warning; every picture is still drawn.
TEST_F(RasterCacheOnDisk, AnUnwritableFolderWarnsOnceAndThePicturesStillCome) {
    fs::remove_all(cacheDir);
    writeFile(cacheDir, "a file where the folder should be");
    LogCapture log;
    auto cache = start();
    EXPECT_NE(cache->get(square), nullptr);
    EXPECT_NE(cache->get(*Picture::parse("key.svg")), nullptr);
    const std::string text = log.text();
    EXPECT_NE(text.find("pictures are not kept in"), std::string::npos) << text;
    EXPECT_EQ(text.find("pictures are not kept in"), text.rfind("pictures are not kept in")) << text;
}

// Past the budget the entries used longest ago go first.
TEST_F(RasterCacheOnDisk, PastItsBudgetTheOldestEntriesGo) {
    for (int i = 0; i < 3; ++i) writeFile(assets / ("p" + std::to_string(i) + ".svg"), rectSvg(100, 100, "#123456"));
    writeFile(assets / "p1.svg", rectSvg(100, 100, "#654321"));
    writeFile(assets / "p2.svg", rectSvg(100, 100, "#abcdef"));
    std::uint64_t entryBytes = 0;
    {
        auto cache = start();
        cache->get(*Picture::parse("p0.svg"));
        cache->get(*Picture::parse("p1.svg"));
        ASSERT_EQ(entries().size(), 2u);
        entryBytes = fs::file_size(entries().front());
    }
    // p0 was used an hour ago, p1 just now.
    auto now = fs::file_time_type::clock::now();
    for (const fs::path& e : entries()) fs::last_write_time(e, now - std::chrono::hours(2));
    start()->get(*Picture::parse("p1.svg"));  // read back: used now
    auto cache = start(entryBytes * 3 - 1);  // three do not fit: one goes
    cache->get(*Picture::parse("p2.svg"));
    cache.reset();
    auto after = start();
    after->get(*Picture::parse("p1.svg"));
    after->get(*Picture::parse("p2.svg"));
    EXPECT_EQ(after->rasterisedCount(), 0);
    after->get(*Picture::parse("p0.svg"));
    EXPECT_EQ(after->rasterisedCount(), 1);
}

}  // namespace
}  // namespace vel::test
