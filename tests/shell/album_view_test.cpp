/*
 * Runs the album scene against real image files in a scratch folder and checks what the player
 * sees: the large photo, the counter, the strip and the delete button. A gallery writes the files,
 * and an album over the same folder is handed to the engine, so the view and the tests read the
 * same photos. Tests that need photos from the start save them before the scene is opened.
 * Deletion is driven through the grown-up gate by solving its sum as a player would.
 */
#include "shell/grownup_gate.hpp"
#include "shell/menus.hpp"
#include "shell/photo_album_view.hpp"
#include "shell_fixture.hpp"

#include "platform/storage/gallery.hpp"
#include "platform/storage/photo_album.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using velvetina::test::MenuSource;
using velvetina::test::ShellRig;

class AlbumScene : public ::testing::Test {
protected:
    AlbumScene() : dir(testsupport::scratchFolder("album-view")), gallery(dir), album(dir, "Velvetina") {
        engine.setSceneSource(&source);
        engine.provide<vel::PhotoAlbum>(&album);
    }
    ~AlbumScene() override {
        // This pointer is static and outlives the scene, so it is cleared before the next test
        // builds its own engine.
        ExitPanel::Instance = nullptr;
        fs::remove_all(dir);
    }
    void save(int n) {
        for (int i = 0; i < n; ++i) {
            vel::RgbImage image;
            image.width = 16, image.height = 9;
            image.pixels.assign(16 * 9 * 3, static_cast<std::uint8_t>(40 * i));
            ASSERT_EQ(gallery.saveImage(image, "Velvetina", "Image.png"), vel::PermissionResult::Granted);
            // Each file gets a stamp one second further ahead than the one before, because files
            // written in quick succession could otherwise share a time and have no clear newest.
            // The count lives in the fixture, so a second call carries on from the first.
            fs::last_write_time(*gallery.lastSaved(), fs::file_time_type::clock::now() + std::chrono::seconds(++saved));
        }
    }
    void open() {
        engine.loadSceneNow("Album");
        rig.frames(2);
        view = engine.find("Controller")->getComponent<PhotoAlbumView>();
        ASSERT_NE(view, nullptr);
    }
    std::string large() { return fs::path(engine.find("Canvas/Large")->require<vel::Image>().picture.path).filename(); }
    std::string counter() { return engine.find("Canvas/Counter")->require<vel::Text>().text; }

    ShellRig rig;
    vel::Engine& engine = rig.engine;
    MenuSource source{rig.loader};
    fs::path dir;
    vel::Gallery gallery;
    vel::FolderAlbum album;
    PhotoAlbumView* view = nullptr;
    int saved = 0;
};

TEST_F(AlbumScene, ShowsTheNewestLargeAndGoesThroughThePhotosByThumbArrowAndSwipe) {
    save(7);
    open();
    EXPECT_EQ(large(), "Image-6.png");
    EXPECT_EQ(counter(), "7 / 7");
    EXPECT_FALSE(engine.find("Canvas/EmptyNote")->activeSelf());
    // The strip holds five: the last five, the shown one among them.
    EXPECT_EQ(fs::path(engine.find("Canvas/Strip/4")->require<vel::Image>().picture.path).filename(), "Image-6.png");
    // With seven photos the strip holds Image-2 to Image-6, so slot 0 is Image-2. Two steps back
    // from there reach Image.png, the oldest.
    rig.pressUi("Canvas/Strip/0");
    EXPECT_EQ(large(), "Image-2.png");
    rig.pressUi("Canvas/Previous");
    rig.pressUi("Canvas/Previous");
    EXPECT_EQ(large(), "Image.png");
    EXPECT_EQ(fs::path(engine.find("Canvas/Strip/0")->require<vel::Image>().picture.path).filename(), "Image.png")
        << "the strip scrolls with the shown photo";
    rig.pressUi("Canvas/Previous");
    EXPECT_EQ(large(), "Image.png") << "the first stays the first";
    rig.pressUi("Canvas/Next");
    EXPECT_EQ(large(), "Image-1.png");

    rig.input->script().press({2, 0.4f}).dragTo({-1.5f, 0.4f}, 10).release();  // a swipe to the left
    rig.playInput();
    rig.frames(1);
    EXPECT_EQ(large(), "Image-2.png");
}

TEST_F(AlbumScene, APhotoSavedWhileItIsOpenAppearsAtOnce) {
    open();
    EXPECT_TRUE(engine.find("Canvas/EmptyNote")->activeSelf());
    EXPECT_FALSE(engine.find("Canvas/DeleteButton")->activeSelf());
    save(1);
    // The wait runs slightly past the interval, so the view has looked at the folder again.
    rig.seconds(PhotoAlbumView::kLookAgain + 0.1);
    EXPECT_EQ(view->photoCount(), 1u);
    EXPECT_EQ(large(), "Image.png");
    EXPECT_FALSE(engine.find("Canvas/EmptyNote")->activeSelf());
}

TEST_F(AlbumScene, DeletingAsksAGrownUpFirst) {
    save(2);
    open();
    rig.pressUi("Canvas/DeleteButton");
    GrownUpGate* gate = GrownUpGate::Instance();
    ASSERT_TRUE(gate && gate->isOpen());
    rig.pressUi("GrownUpGate/Dialog/Panel/Close");
    EXPECT_EQ(album.photos().size(), 2u) << "no grown-up: the photo stays";

    rig.pressUi("Canvas/DeleteButton");
    const std::string q = gate->question->text;  // "a + b = ?"
    // stoi stops at the first character that is no digit and skips leading spaces, so "4 + 5 = ?"
    // yields 4, then 5 from the part after the plus sign.
    int sum = std::stoi(q) + std::stoi(q.substr(q.find('+') + 1));
    for (std::size_t i = 0; i < gate->answers.size(); ++i)
        if (std::stoi(gate->answers[i]->text) == sum) {
            rig.pressUi("GrownUpGate/Dialog/Panel/Answer" + std::to_string(i));
            break;
        }
    ASSERT_EQ(album.photos().size(), 1u);
    EXPECT_EQ(album.photos()[0].name, "Image.png");
    EXPECT_EQ(large(), "Image.png");
    EXPECT_EQ(counter(), "1 / 1");
}

}  // namespace
