/*
 * Saves small pictures into temporary folders and checks the answer, the files left behind and,
 * where it matters, the decoded pixels. Each picture carries a shade that identifies it, so a file
 * overwritten by another save shows up in its pixels. The tests go from single saves through
 * background and concurrent ones to refused names, bad images and places that cannot be written.
 * Cases that change the limits or the user of the process run in a child, so the other tests are
 * not affected.
 */
#include "platform/storage/gallery.hpp"

#include "storage/test_support.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <set>
#include <thread>

namespace vel {
namespace {

// The shade is the first byte of each pixel, so pixels[0] is enough to tell which picture a file
// holds. The other two channels vary along the 24 pixels without wrapping: 23 * 9 is 207 and 255 -
// 23 is 232.
RgbImage picture(std::uint8_t shade) {
    RgbImage image{6, 4, {}};
    for (int i = 0; i < 6 * 4; ++i) {
        image.pixels.push_back(shade);
        image.pixels.push_back(static_cast<std::uint8_t>(i * 9));
        image.pixels.push_back(static_cast<std::uint8_t>(255 - i));
    }
    return image;
}

TEST(Gallery, PermissionResultNames) {
    EXPECT_EQ(toString(PermissionResult::Granted), "Granted");
    EXPECT_EQ(toString(PermissionResult::Denied), "Denied");
    EXPECT_EQ(toString(PermissionResult::ShouldAsk), "ShouldAsk");
}

TEST(Gallery, SecondSaveGetsAFreeNameAndBothDecode) {
    test::TempDir dir;
    Gallery gallery(dir / "Pictures");  // created when missing
    // Empty until a save has succeeded.
    EXPECT_FALSE(gallery.lastSaved());
    const RgbImage first = picture(10), second = picture(200), third = picture(99);

    EXPECT_EQ(gallery.saveImage(first, "Velvetina", "Image.png"), PermissionResult::Granted);
    EXPECT_EQ(gallery.lastSaved(), dir / "Pictures" / "Velvetina" / "Image.png");
    EXPECT_EQ(gallery.saveImage(second, "Velvetina", "Image.png"), PermissionResult::Granted);
    EXPECT_EQ(gallery.lastSaved(), dir / "Pictures" / "Velvetina" / "Image-1.png");
    // A gap left by a deleted photo is reused; existing names are still never touched.
    std::filesystem::remove(dir / "Pictures" / "Velvetina" / "Image.png");
    EXPECT_EQ(gallery.saveImage(third, "Velvetina", "Image.png"), PermissionResult::Granted);
    EXPECT_EQ(gallery.lastSaved(), dir / "Pictures" / "Velvetina" / "Image.png");

    // The exact listing also shows that no temporary file stays beside the photos.
    EXPECT_EQ(test::listDir(dir / "Pictures" / "Velvetina"), (std::vector<std::string>{"Image-1.png", "Image.png"}));
    EXPECT_EQ(loadPng(dir / "Pictures" / "Velvetina" / "Image-1.png")->pixels, second.pixels);
    EXPECT_EQ(loadPng(dir / "Pictures" / "Velvetina" / "Image.png")->pixels, third.pixels);
}

// In the background the answer comes when asked for after the save is done, never inside the
// call; a denied save is answered too, and a gallery that goes waits for its saves.
TEST(Gallery, BackgroundSavesAnswerWhenDeliveredAndFinishBeforeTheGalleryGoes) {
    test::TempDir dir;
    // Declared outside the block because the gallery still calls `record` while it is being
    // destroyed, so the list must outlive it.
    std::vector<PermissionResult> answers;
    auto record = [&](PermissionResult r) { answers.push_back(r); };
    {
        Gallery gallery(dir / "Pictures");
        gallery.setBackground(true);
        gallery.saveImageThen(picture(10), "Velvetina", "Image.png", record);
        // The slash makes the name invalid. Its refusal must still wait for delivery like any
        // other answer, and come after the first save's.
        gallery.saveImageThen(picture(20), "Velvetina", "bad/name.png", record);
        // Holds even if a save is already done by now, since finishing alone does not run the
        // callback.
        EXPECT_TRUE(answers.empty());
        // With true the call has to wait for both saves, because the next line expects both
        // answers, in the order asked.
        gallery.deliverAnswers(true);
        EXPECT_EQ(answers, (std::vector{PermissionResult::Granted, PermissionResult::Denied}));
        // Nobody delivers this one, so its file and its answer both depend on the gallery's
        // destruction at the end of the block.
        gallery.saveImageThen(picture(30), "Velvetina", "Image.png", record);
    }
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_EQ(loadPng(dir / "Pictures" / "Velvetina" / "Image.png")->pixels, picture(10).pixels);
    // The third picture asked for Image.png, found it taken by the first and got the next free
    // name.
    EXPECT_EQ(loadPng(dir / "Pictures" / "Velvetina" / "Image-1.png")->pixels, picture(30).pixels);
    // Not in the background: saved and answered before the call returns.
    Gallery now(dir / "Pictures");
    now.saveImageThen(picture(40), "Velvetina", "Image.png", record);
    EXPECT_EQ(answers.size(), 4u);
}

TEST(Gallery, ConcurrentSavesNeverClobber) {
    test::TempDir dir;
    Gallery gallery(dir.path());
    constexpr int kSaves = 12;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes its own element and no lock is needed.
    std::vector<PermissionResult> results(kSaves);
    for (int i = 0; i < kSaves; ++i)
        threads.emplace_back([&, i] { results[i] = gallery.saveImage(picture(static_cast<std::uint8_t>(i)), "Album", "Image.png"); });
    // All threads must be done before the results and the folder are read.
    for (auto& thread : threads) thread.join();

    std::set<int> shades;
    for (const auto& name : test::listDir(dir / "Album")) {
        const auto image = loadPng(dir / "Album" / name);
        ASSERT_TRUE(image) << name;
        // Picture i has shade i, so a lost or overwritten picture leaves the set short of 12,
        // while the file count below catches any extra file.
        shades.insert(image->pixels[0]);
    }
    for (auto result : results) EXPECT_EQ(result, PermissionResult::Granted);
    EXPECT_EQ(shades.size(), static_cast<std::size_t>(kSaves));  // every picture kept once, no temp files
    EXPECT_EQ(test::listDir(dir / "Album").size(), static_cast<std::size_t>(kSaves));
}

TEST(Gallery, UnsafeOrWrongNamesAreDenied) {
    test::TempDir dir;
    Gallery gallery(dir.path());
    // The NUL case passes its length, 10, because the string would otherwise end at "Vel". The
    // last name is 254 characters with its extension, which is within the usual 255-byte limit of
    // Linux file systems and is refused all the same.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Image.png"}, {"..", "Image.png"}, {".", "Image.png"}, {"a/b", "Image.png"},
        {"a\\b", "Image.png"}, {".hidden", "Image.png"}, {std::string(300, 'a'), "Image.png"},
        {"Velvetina\n", "Image.png"}, {std::string("Vel\0vetina", 10), "Image.png"},
        {"Velvetina", ""}, {"Velvetina", ".png"}, {"Velvetina", "../Image.png"}, {"Velvetina", "a/Image.png"},
        {"Velvetina", "Image.jpg"}, {"Velvetina", "Image"}, {"Velvetina", "Image.png\x01"},
        {"Velvetina", ".Image.png"}, {"Velvetina", std::string(250, 'i') + ".png"},
    };
    for (const auto& [album, name] : cases) {
        // A new capture for each case, so the text checked below holds this refusal only.
        test::LogCapture log;
        EXPECT_EQ(gallery.saveImage(picture(1), album, name), PermissionResult::Denied) << album << " / " << name;
        const std::string text = log.text();
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the line.
        EXPECT_EQ(text.rfind("[warning] photo not saved", 0), 0u) << text;
        // One line, whatever the name holds.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_EQ(text.find('\0'), std::string::npos);
    }
    // Several cases pair a good album with a bad name, so an empty folder shows that the names are
    // checked before the album is created.
    EXPECT_TRUE(test::listDir(dir.path()).empty());
    // The extension is matched without regard to case.
    EXPECT_EQ(gallery.saveImage(picture(1), "Velvetina", "Image.PNG"), PermissionResult::Granted);
}

TEST(Gallery, UnwritablePlacesAndBadImagesAreDeniedWithoutLeftovers) {
    test::TempDir dir;
    test::writeText(dir / "plain-file", "x");
    // Pictures folder below a file, and an album name taken by a file: both fail even for root.
    EXPECT_EQ(Gallery(dir / "plain-file" / "Pictures").saveImage(picture(1), "Velvetina", "Image.png"),
              PermissionResult::Denied);
    EXPECT_EQ(Gallery(dir.path()).saveImage(picture(1), "plain-file", "Image.png"), PermissionResult::Denied);
    EXPECT_EQ(Gallery(dir.path()).saveImage(RgbImage{}, "Velvetina", "Image.png"), PermissionResult::Denied);
    // A 3 x 3 image needs 27 bytes and has 3.
    EXPECT_EQ(Gallery(dir.path()).saveImage(RgbImage{3, 3, {1, 2, 3}}, "Velvetina", "Image.png"),
              PermissionResult::Denied);
    // Not even the Velvetina folder may appear, so a bad image has to be refused before the album
    // is made.
    EXPECT_EQ(test::listDir(dir.path()), std::vector<std::string>{"plain-file"});

    // A write cut short (as on a full disk) leaves no partial file.
    const int status = test::runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // 16 bytes is less than any PNG, whose signature and header chunk alone take 33. With
        // SIGXFSZ ignored the write past the limit returns an error instead of killing the
        // process. The hard limit is lowered too, which an ordinary process cannot undo, hence the
        // child.
        rlimit limit{16, 16};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        // The exit code tells the outcomes apart: 0 for the expected refusal, 10 when the setup
        // failed and 11 for a wrong answer.
        return Gallery(dir.path()).saveImage(picture(1), "Velvetina", "Image.png") == PermissionResult::Denied ? 0 : 11;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(test::listDir(dir / "Velvetina").empty());
}

TEST(Gallery, ReadOnlyAlbumIsDenied) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "Velvetina");
    ::chmod((dir / "Velvetina").c_str(), 0555);
    // Root writes through permission bits, so as root the save runs as "nobody".
    const bool root = ::geteuid() == 0;
    // Lets the other user enter the folder above, so that the refusal comes from the album's own
    // permissions.
    if (root) ::chmod(dir.path().c_str(), 0755);
    const int status = test::runInChild([&] {
        // The group must be changed first, since the process loses the right to do so once it has
        // given up root.
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 10;
        return Gallery(dir.path()).saveImage(picture(1), "Velvetina", "Image.png") == PermissionResult::Denied ? 0 : 11;
    });
    ::chmod((dir / "Velvetina").c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(test::listDir(dir / "Velvetina").empty());
}

}  // namespace
}  // namespace vel
