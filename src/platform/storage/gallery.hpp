#pragma once
// Saves pictures as PNG files into albums (subfolders) of the user's pictures folder.

#include "platform/system/image.hpp"

#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace vel {

// The answer of a save request, named as the game's log line prints it.
enum class PermissionResult { Granted, Denied, ShouldAsk };
std::string_view toString(PermissionResult result);

class Gallery {
public:
    explicit Gallery(std::filesystem::path picturesDir);
    // Waits for the saves still running and gives their answers.
    ~Gallery();
    Gallery(const Gallery&) = delete;
    Gallery& operator=(const Gallery&) = delete;

    // Writes `image` as PNG into picturesDir/album/fileName, creating the album folder. An existing
    // file is never overwritten: "Image.png" becomes "Image-1.png", "Image-2.png", ... as needed, and
    // the name is taken atomically, so concurrent saves never clobber each other.
    //
    // Granted when the file is written. Denied, with the reason logged and no file left behind, when
    // the folder cannot be created or written, the disk is full, the image is empty, or the album or
    // file name is unsafe (path separators, "..", hidden, control characters, overlong) or not a
    // ".png" name.
    //
    // ShouldAsk is never returned here: a desktop has no run-time permission prompt to defer to;
    // access is decided by the file system at the moment of writing, so the answer is known at once.
    PermissionResult saveImage(const RgbImage& image, std::string_view album, std::string_view fileName);

    // Saves as saveImage does and gives the answer to `answer`. In the background (a window's
    // game, where a frame must not wait for the encoding) the save runs on a thread of its own
    // and `answer` on the thread that calls deliverAnswers once it is done; otherwise the save
    // and the answer happen before this returns.
    void saveImageThen(RgbImage image, std::string album, std::string fileName,
                       std::function<void(PermissionResult)> answer);
    void setBackground(bool on) { background_ = on; }
    // Gives the answers of the saves that are done; with `waitForAll`, of every save, waiting.
    void deliverAnswers(bool waitForAll = false);

    // The file the last successful save wrote.
    std::optional<std::filesystem::path> lastSaved() const;

    const std::filesystem::path& picturesDir() const { return picturesDir_; }

private:
    std::filesystem::path picturesDir_;
    mutable std::mutex mutex_;
    std::optional<std::filesystem::path> lastSaved_;
    struct Saving {
        std::thread thread;
        std::optional<PermissionResult> result;  // set by the thread under mutex_
        std::function<void(PermissionResult)> answer;
    };
    std::list<Saving> saving_;
    bool background_ = false;
};

}  // namespace vel
