#pragma once
// The album (scene "Album", from the level choice): the game's photos as thumbnails in a strip,
// the chosen one large. A tap on a thumbnail shows it; the arrows or a swipe over the large photo
// show the next or the one before. Photos saved since the album opened appear at once. Deleting
// the shown photo asks a grown-up first.

#include "platform/core/component.hpp"
#include "platform/storage/photo_album.hpp"
#include "platform/ui/widgets.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class PhotoAlbumView : public vel::Behaviour {
    VEL_COMPONENT(PhotoAlbumView)
public:
    static constexpr float kSwipe = 1.2f;         // world units a swipe moves at least
    static constexpr double kLookAgain = 1.0;     // seconds between looks for new photos

    VEL_FIELD(vel::Ref<vel::Image>, large);
    // The strip's thumbnails, each a button bound to showThumb with its place "0", "1", ...
    VEL_FIELD(std::vector<vel::Ref<vel::Image>>, thumbs);
    VEL_FIELD(vel::Ref<vel::GameObject>, emptyNote);
    VEL_FIELD(vel::Ref<vel::GameObject>, deleteButton);
    VEL_FIELD(vel::Ref<vel::Text>, counter);

    void start() override;
    void update() override;

    void showThumb(std::string_view place);
    VEL_OPERATION(showThumb);
    void next();
    VEL_OPERATION(next);
    void previous();
    VEL_OPERATION(previous);
    void deletePhoto();
    VEL_OPERATION(deletePhoto);

    std::size_t photoCount() const { return photos_.size(); }
    std::optional<std::size_t> shown() const { return shown_; }

private:
    void list(bool toNewest);
    void show(std::size_t index);
    void layout();
    vel::PhotoAlbum* album() const;

    std::vector<vel::PhotoAlbum::Photo> photos_;
    std::optional<std::size_t> shown_;
    std::size_t first_ = 0;  // the photo in the strip's first place
    std::uint64_t revision_ = 0;
    double lookedAt_ = 0;
    std::optional<vel::Vec2> swipeFrom_;
};
