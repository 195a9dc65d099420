#pragma once
// The photos of one album, for looking at them in the game: which there are, where their pictures
// are, and removing one. A folder of the pictures folder on the desktop (FolderAlbum); another
// build may keep its photos elsewhere behind the same interface.

#include "platform/core/picture.hpp"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vel {

class PhotoAlbum {
public:
    struct Photo {
        std::string name;  // the file name, "Image-3.png"
        Picture picture;   // what the renderer draws
    };

    virtual ~PhotoAlbum() = default;
    // The album's photos, oldest first. A file that is not a whole PNG picture (damaged, cut short,
    // something else) is left out, with one message the first time it is met.
    virtual std::vector<Photo> photos() = 0;
    // Removes the photo; false, with the reason logged, when it cannot be.
    virtual bool remove(const Photo& photo) = 0;
    // Grows whenever the album may have changed (a photo saved or removed), so a viewer knows when
    // to ask for the photos again.
    virtual std::uint64_t revision() = 0;
};

class FolderAlbum : public PhotoAlbum {
public:
    FolderAlbum(std::filesystem::path picturesDir, std::string album);

    std::vector<Photo> photos() override;
    bool remove(const Photo& photo) override;
    std::uint64_t revision() override;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::set<std::string> reported_;  // files already said to be skipped
};

// True when `file` holds a whole PNG: its signature, a sound header and its end chunk.
bool looksLikeWholePng(const std::filesystem::path& file);

}  // namespace vel
