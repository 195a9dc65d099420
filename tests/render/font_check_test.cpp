// A font file that opens but draws nothing (a flipped bit in its outlines) is found when the text
// cache starts: one warning naming it, and the next DejaVu Sans draws the texts.

#include "platform/render/text_cache.hpp"
#include "storage/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vel {
namespace {

namespace fs = std::filesystem;

std::uint32_t be32(const std::string& b, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The font with every glyph's outline wiped: it opens, measures and draws nothing.
std::string withoutOutlines(std::string font) {
    const std::size_t tables = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * i;
        if (font.compare(record, 4, "glyf") != 0) continue;
        const std::size_t offset = be32(font, record + 8), length = be32(font, record + 12);
        std::fill(font.begin() + static_cast<std::ptrdiff_t>(offset),
                  font.begin() + static_cast<std::ptrdiff_t>(offset + length), '\0');
    }
    return font;
}

TEST(FontCheck, AFontThatDrawsNothingIsPassedOverWithOneWarning) {
    const fs::path shipped = fs::path(VELVETINA_ASSETS_DIR) / "fonts" / "DejaVuSans-Bold.ttf";
    test::TempDir dir;
    fs::create_directories(dir / "fonts");
    test::writeText(dir / "fonts" / "DejaVuSans-Bold.ttf", withoutOutlines(test::readText(shipped)));
    ASSERT_TRUE(fontDraws(shipped));
    EXPECT_FALSE(fontDraws(dir / "fonts" / "DejaVuSans-Bold.ttf"));

    test::LogCapture log;
    TextCache texts(nullptr, dir.path());
    ASSERT_TRUE(texts.fontFile());
    EXPECT_NE(*texts.fontFile(), dir / "fonts" / "DejaVuSans-Bold.ttf");
    EXPECT_TRUE(fontDraws(*texts.fontFile()));
    const std::string text = log.text();
    EXPECT_NE(text.find("[warning] font " + (dir / "fonts" / "DejaVuSans-Bold.ttf").string() +
                        " draws nothing"),
              std::string::npos)
        << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;

    TextCache good(nullptr, fs::path(VELVETINA_ASSETS_DIR));
    EXPECT_EQ(good.fontFile(), shipped);
}

}  // namespace
}  // namespace vel
