/*
 * Runs an album against a real scratch folder that a gallery fills, so both must agree on the
 * "Velvetina" subfolder. Three saved pictures get spaced file times, three unusable files are
 * added beside them, and the listing must return just the pictures. Removal then works from the
 * entries of that listing, and the folder is deleted at the end.
 */
#include "platform/storage/gallery.hpp"
#include "platform/storage/photo_album.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

vel::RgbImage picture(std::uint8_t shade) {
    vel::RgbImage image;
    image.width = 8, image.height = 6;
    image.pixels.assign(8 * 6 * 3, shade);
    return image;
}

std::vector<std::string> names(const std::vector<vel::PhotoAlbum::Photo>& photos) {
    std::vector<std::string> out;
    for (const auto& p : photos) out.push_back(p.name);
    return out;
}

TEST(FolderAlbum, ListsTheSavedPhotosOldestFirstAndLeavesOutWhatIsNotAWholePicture) {
    fs::path dir = testsupport::scratchFolder("album");
    vel::Gallery gallery(dir);
    vel::FolderAlbum album(dir, "Velvetina");
    EXPECT_TRUE(album.photos().empty()) << "no folder yet: no photos";
    for (std::uint8_t shade : {10, 20, 30}) {
        ASSERT_EQ(gallery.saveImage(picture(shade), "Velvetina", "Image.png"), vel::PermissionResult::Granted);
        // Saves in quick succession could share a file time, so each gets its own, 10, 20 and 30
        // seconds ahead. Sorting by name would put "Image-1.png" before "Image.png", so the
        // expected order can only come from the times.
        fs::last_write_time(*gallery.lastSaved(), fs::file_time_type::clock::now() + std::chrono::seconds(shade));
    }
    std::vector<std::uint8_t> whole;
    {
        std::ifstream in(*gallery.lastSaved(), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(dir / "Velvetina/notes.png") << "a note, not a picture";
    // Half of a real picture still begins with a valid header, so the extension and first bytes
    // are not enough to accept it.
    std::ofstream(dir / "Velvetina/cut.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(whole.size() / 2));
    std::ofstream(dir / "Velvetina/readme.txt") << "not a photo";

    auto photos = album.photos();
    EXPECT_EQ(names(photos), (std::vector<std::string>{"Image.png", "Image-1.png", "Image-2.png"}));
    EXPECT_TRUE(fs::path(photos[0].picture.path).is_absolute());
    EXPECT_EQ(names(album.photos()).size(), 3u) << "and again, without saying it twice";

    std::uint64_t before = album.revision();
    ASSERT_TRUE(album.remove(photos[1]));
    EXPECT_NE(album.revision(), before) << "a viewer learns that the album changed";
    EXPECT_EQ(names(album.photos()), (std::vector<std::string>{"Image.png", "Image-2.png"}));
    EXPECT_FALSE(album.remove(photos[1])) << "already gone";
    vel::PhotoAlbum::Photo outside{"../../escape.png", {}};
    EXPECT_FALSE(album.remove(outside)) << "only a file of the album's own folder";
    fs::remove_all(dir);
}

}  // namespace
