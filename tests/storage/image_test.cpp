/*
 * Encodes generated RGB images to PNG and decodes them again, in memory and through files,
 * comparing pixels exactly. The failing cases change one property at a time and expect both an
 * empty result and an error text. The file tests also check what is left on disk after a save that
 * worked and after one that did not.
 */
#include "platform/system/image.hpp"

#include "storage/test_support.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

namespace vel {
namespace {

// Every pixel differs, and the odd width makes rows not a multiple of four bytes.
RgbImage pattern(int width, int height) {
    RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Values beyond 255 wrap in the cast, which is harmless because the same image is
            // compared with itself after decoding.
            image.pixels.push_back(static_cast<std::uint8_t>(x * 37 + y));
            image.pixels.push_back(static_cast<std::uint8_t>(y * 53 + x * 3));
            image.pixels.push_back(static_cast<std::uint8_t>((x ^ y) * 11));
        }
    return image;
}

TEST(Image, PngRoundTripKeepsEveryPixel) {
    // The smallest image, then rows of 21 and 999 bytes, neither a multiple of four, so padding
    // kept or dropped wrongly would shift the later rows.
    for (const auto& [width, height] : {std::pair{1, 1}, {7, 5}, {333, 2}}) {
        const RgbImage image = pattern(width, height);
        const auto png = encodePng(image);
        // A PNG signature is 8 bytes long, so anything useful is longer.
        ASSERT_GT(png.size(), 8u);
        const auto decoded = decodePng(png);
        ASSERT_TRUE(decoded) << width << "x" << height;
        EXPECT_EQ(decoded->width, width);
        EXPECT_EQ(decoded->height, height);
        EXPECT_EQ(decoded->pixels, image.pixels) << width << "x" << height;
    }
}

TEST(Image, EncodeRejectsImagesThatDoNotMatchTheirSize) {
    // Each case fails for one reason. 2 x 2 needs 12 bytes and has 11; -2 x -2 multiplies out to a
    // matching 12, so only a check of the sign refuses it; the last has the right number of bytes
    // and is only too wide.
    const RgbImage cases[] = {
        {},
        {2, 2, std::vector<std::uint8_t>(11)},
        {-2, -2, std::vector<std::uint8_t>(12)},
        {kMaxImageSide + 1, 1, std::vector<std::uint8_t>((kMaxImageSide + 1) * 3)},
    };
    for (const auto& image : cases) {
        std::string error;
        EXPECT_TRUE(encodePng(image, &error).empty()) << image.width << "x" << image.height;
        EXPECT_FALSE(error.empty());
    }
}

TEST(Image, DecodeRejectsGarbageTruncationAndHugeHeaders) {
    const auto png = encodePng(pattern(40, 30));
    ASSERT_FALSE(png.empty());

    const std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<std::uint8_t> huge = png;  // IHDR says 100000 x 100000
    // Width and height start at byte 16, after the 8-byte signature and the chunk's length and
    // type, with the high byte first: 0x000186a0 is 100000. Decoded as RGB, that would take 30 GB.
    huge[16] = 0, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xa0;
    huge[20] = 0, huge[21] = 0x01, huge[22] = 0x86, huge[23] = 0xa0;
    const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    const std::vector<std::uint8_t> empty;

    // `huge` is the one vector here that is not const; as_const gives its pointer the same type as
    // the others, which the braced list needs.
    for (const std::vector<std::uint8_t>* bytes : {&garbage, &truncated, &std::as_const(huge), &empty}) {
        std::string error;
        EXPECT_FALSE(decodePng(*bytes, &error)) << bytes->size() << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

TEST(Image, DecodeDropsAlpha) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    // RGBA32 means this byte order on every machine, so the bytes can be copied straight in. The
    // first pixel is fully transparent and the second half so, yet both must keep their colours,
    // which rules out blending or multiplying by alpha.
    const std::uint8_t rgba[] = {10, 20, 30, 0, 200, 100, 50, 128};
    std::memcpy(surface->pixels, rgba, sizeof rgba);
    test::TempDir dir;
    const auto file = dir / "alpha.png";
    ASSERT_EQ(IMG_SavePNG(surface, file.c_str()), 0);
    SDL_FreeSurface(surface);

    const auto image = loadPng(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, (std::vector<std::uint8_t>{10, 20, 30, 200, 100, 50}));
}

TEST(Image, SavePngReplacesTheFileOrLeavesNothing) {
    test::TempDir dir;
    const auto file = dir / "shot.png";
    test::writeText(file, "old");
    const RgbImage image = pattern(9, 4);
    ASSERT_TRUE(savePng(image, file));
    const auto back = loadPng(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, image.pixels);
    EXPECT_EQ(test::listDir(dir.path()), std::vector<std::string>{"shot.png"});

    std::string error;
    // The parent folder is not created on the way; the save fails instead.
    EXPECT_FALSE(savePng(image, dir / "missing" / "shot.png", &error));
    EXPECT_FALSE(error.empty());
    // A refused image must leave the earlier file in place, which the next line checks by loading
    // it.
    EXPECT_FALSE(savePng(RgbImage{}, file, &error));
    EXPECT_TRUE(loadPng(file));
    EXPECT_FALSE(loadPng(dir / "nothing.png", &error));
}

}  // namespace
}  // namespace vel
