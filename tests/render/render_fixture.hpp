/*
 * Lets a test build a scene from generated SVG files, draw it and compare single pixels by world
 * position. Setup writes the stock pictures, then hands the engine a renderer reading from that
 * folder. Tests add sprites and masks and sample colours through at(), which draws on first use
 * and keeps that frame until redraw() is called. Derived fixtures set the size and mode fields
 * before calling this SetUp, which copies them into the options.
 */
#pragma once
// A small offscreen renderer over scratch pictures: 192x108 pixels, so one world unit is ten
// pixels and the origin is at pixel (96, 54).

#include "platform/core/engine.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/sprite.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vel::test {

struct Rgb {
    int r, g, b;
    friend bool operator==(Rgb, Rgb) = default;
    friend std::ostream& operator<<(std::ostream& os, Rgb c) {
        return os << "(" << c.r << "," << c.g << "," << c.b << ")";
    }
};

inline std::filesystem::path scratchDir(const std::string& name) { return testsupport::scratchFolder(name); }

inline void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // caller loads the file; an existing file is replaced.
    std::ofstream(file, std::ios::binary) << text;
}

// An SVG of `w` x `h` design pixels filled with `fill`.
inline std::string rectSvg(int w, int h, const std::string& fill) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\"><rect width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" fill=\"" + fill + "\"/></svg>";
}

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        assets = scratchDir("render");
        writeFile(assets / "white.svg", rectSvg(100, 100, "#ffffff"));        // one unit square
        writeFile(assets / "magenta.svg", rectSvg(100, 100, "#FF00FF"));      // recolour key
        // Left half red, right half blue: shows flips and rotations.
        writeFile(assets / "halves.svg",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                  "<rect width=\"100\" height=\"100\" fill=\"#ff0000\"/>"
                  "<rect x=\"100\" width=\"100\" height=\"100\" fill=\"#0000ff\"/></svg>");
        RenderOptions options;
        options.headless = !windowed;
        options.width = width;
        options.height = height;
        options.assetsDir = assets;
        options.cpuMasks = cpuMasks;
        try {
            renderer = &engine.addSystem(std::make_unique<RenderSystem>(engine, options));
        } catch (const RenderError& e) {
            // The skip returns from this function only, with renderer still null, so a derived
            // SetUp must check it before going on.
            GTEST_SKIP() << "no window here: " << e.what();
        }
    }
    void TearDown() override { std::filesystem::remove_all(assets); }

    SpriteRenderer& sprite(const std::string& name, const std::string& picture, Vec3 position,
                           GameObject* parent = nullptr) {
        GameObject& object = engine.createObject(name, parent);
        object.transform().setLocalPosition(position);
        auto& s = object.addComponent<SpriteRenderer>();
        s.sprite = *Picture::parse(picture);
        return s;
    }

    SpriteMask& mask(const std::string& name, const std::string& picture, Vec3 position, int group) {
        GameObject& object = engine.createObject(name);
        object.transform().setLocalPosition(position);
        auto& m = object.addComponent<SpriteMask>();
        m.sprite = *Picture::parse(picture);
        m.maskGroup = group;
        return m;
    }

    // Draws a frame and reads the pixel at world (x, y).
    Rgb at(float x, float y) {
        // Scene changes made after this draw stay unseen until redraw(); several samples then
        // share one drawn frame.
        if (!drawn) renderer->drawFrame(), drawn = true;
        RgbImage frame = renderer->captureScreen();
        Vec2 p = renderer->worldToOutput({x, y});
        int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
        EXPECT_TRUE(px >= 0 && py >= 0 && px < frame.width && py < frame.height) << x << "," << y;
        // EXPECT_TRUE records the failure but carries on, so this return prevents indexing outside
        // the frame; -1 matches no real colour.
        if (!(px >= 0 && py >= 0 && px < frame.width && py < frame.height)) return {-1, -1, -1};
        // Rows run top-down, three values per pixel: world (3, 0) at the default size is pixel
        // (126, 54), so index (54 * 192 + 126) * 3 = 31482.
        const auto* rgb = &frame.pixels[(static_cast<std::size_t>(py) * frame.width + px) * 3];
        return {rgb[0], rgb[1], rgb[2]};
    }
    void redraw() { drawn = false; }

    int width = 192, height = 108;
    bool cpuMasks = false;
    bool windowed = false;  // a (hidden-driver) window with the platform's accelerated renderer
    bool drawn = false;
    std::filesystem::path assets;
    Engine engine;
    // Owned by the engine; null until SetUp succeeds.
    RenderSystem* renderer = nullptr;
};

}  // namespace vel::test
