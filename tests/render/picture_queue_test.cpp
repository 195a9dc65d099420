// Pictures made in the background: with a worker thread and, as the browser build runs, without
// one (made a few at a time by the taker); a picture asked for before it arrived comes at once.

#include "render/render_fixture.hpp"

#include "platform/render/picture_cache.hpp"
#include "platform/system/threads.hpp"

namespace vel::test {
namespace {

class PicturesLater : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        setWorkerThreads(GetParam());
        assets = scratchDir("later");
        for (int i = 0; i < 8; ++i)
            writeFile(assets / ("p" + std::to_string(i) + ".svg"),
                      rectSvg(50, 50, i % 2 ? "#ff0000" : "#00ff0" + std::to_string(i)));
        for (int i = 0; i < 8; ++i) pictures.push_back(*Picture::parse("p" + std::to_string(i) + ".svg"));
    }
    void TearDown() override {
        setWorkerThreads(true);
        std::filesystem::remove_all(assets);
    }
    std::filesystem::path assets;
    std::vector<Picture> pictures;
};

TEST_P(PicturesLater, ArriveInTheBackgroundAndComeAtOnceWhenAskedFor) {
    PictureCache cache(nullptr, assets, PictureCache::Holding::pixels);
    cache.loadLater(pictures);
    const auto* last = cache.get(pictures.back());  // asked for before its turn
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(static_cast<const std::uint32_t*>(last->pixels->pixels)[60], 0xFFFF0000u);
    int rounds = 0;
    while (cache.takeLoaded(std::chrono::microseconds(1)) && rounds < 2000) ++rounds, SDL_Delay(1);
    EXPECT_EQ(cache.textureCount(), 5u);  // the four red ones are one picture
    EXPECT_EQ(cache.get(pictures[1]), last);
    if (!GetParam()) EXPECT_GE(rounds, 2);  // without threads a few a call, not all at once
}

TEST_P(PicturesLater, ClearingDropsWhatIsStillToCome) {
    PictureCache cache(nullptr, assets, PictureCache::Holding::pixels);
    cache.loadLater(pictures);
    cache.clear();
    EXPECT_FALSE(cache.takeLoaded(std::chrono::microseconds(1)));
    EXPECT_EQ(cache.textureCount(), 0u);
    EXPECT_NE(cache.get(pictures[3]), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Threads, PicturesLater, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WorkerThread" : "NoThreads"; });

}  // namespace
}  // namespace vel::test
