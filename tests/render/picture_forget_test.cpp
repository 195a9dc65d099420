// A picture file that now holds other pixels (a removed photo whose name a later one took) shows
// the new pixels once the cache has let go of it, and only then.

#include "render/render_fixture.hpp"

#include "platform/render/picture_cache.hpp"

namespace vel::test {
namespace {

class ForgottenPicture : public RenderFixture {};

TEST_F(ForgottenPicture, TheFileIsReadAgainAfterForgetAndOtherPicturesStay) {
    if (!renderer) GTEST_SKIP() << "no renderer";
    writeFile(assets / "photo.svg", rectSvg(100, 100, "#ff0000"));
    writeFile(assets / "same.svg", rectSvg(100, 100, "#ff0000"));
    auto& photo = sprite("photo", "photo.svg", {-2, 0, 0});
    sprite("same", "same.svg", {2, 0, 0});
    redraw();
    EXPECT_EQ(at(-2, 0), (Rgb{255, 0, 0}));

    writeFile(assets / "photo.svg", rectSvg(100, 100, "#0000ff"));
    redraw();
    EXPECT_EQ(at(-2, 0), (Rgb{255, 0, 0})) << "held pictures are not read again every frame";

    renderer->pictures().forget(photo.sprite);
    redraw();
    EXPECT_EQ(at(-2, 0), (Rgb{0, 0, 255}));
    EXPECT_EQ(at(2, 0), (Rgb{255, 0, 0})) << "a picture of the old bytes under another name stays";
}

}  // namespace
}  // namespace vel::test
