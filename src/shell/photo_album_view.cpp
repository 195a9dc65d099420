/*
 * Keeps a copy of the album's photo list and draws a window of it as a strip, with one photo
 * large. Changes go through show, which picks the photo and slides the strip, and then layout,
 * which writes the widgets. The copy goes stale when photos are saved or removed elsewhere, so
 * update compares revision numbers now and then and lists again. Whenever photos_ is not empty,
 * shown_ must be set before layout runs, because layout reads it unchecked.
 */
#include "shell/photo_album_view.hpp"

#include "platform/core/engine.hpp"
#include "platform/input/input_system.hpp"
#include "platform/render/render_system.hpp"
#include "platform/system/log.hpp"
#include "shell/grownup_gate.hpp"

#include <algorithm>
#include <cmath>
#include <string>

vel::PhotoAlbum* PhotoAlbumView::album() const { return engine().service<vel::PhotoAlbum>(); }

void PhotoAlbumView::start() {
    list(true);
    lookedAt_ = engine().time().realTime;
}

void PhotoAlbumView::list(bool toNewest) {
    vel::PhotoAlbum* source = album();
    // Remembered by name, since indices may shift in the new list. If that name is gone, the
    // newest photo is shown.
    std::string was = shown_ && *shown_ < photos_.size() ? photos_[*shown_].name : std::string();
    photos_ = source ? source->photos() : std::vector<vel::PhotoAlbum::Photo>{};
    revision_ = source ? source->revision() : 0;
    shown_.reset();
    if (photos_.empty()) return layout();
    std::size_t at = photos_.size() - 1;
    if (!toNewest)
        for (std::size_t i = 0; i < photos_.size(); ++i)
            if (photos_[i].name == was) at = i;
    show(at);
}

void PhotoAlbumView::update() {
    double now = engine().time().realTime;
    if (now - lookedAt_ >= kLookAgain) {
        lookedAt_ = now;
        if (vel::PhotoAlbum* source = album(); source && source->revision() != revision_) {
            std::size_t before = photos_.size();
            list(false);
            if (photos_.size() > before) show(photos_.size() - 1);  // a new photo: show it
        }
    }
    // A swipe over the large photo.
    auto* input = engine().system<vel::InputSystem>();
    if (!input || !large) return;
    // A swipe counts only if it begins on the large photo; it may end anywhere.
    if (input->pointerPressed() && large->rectWorld().contains(input->pointerWorld())) swipeFrom_ = input->pointerWorld();
    if (swipeFrom_ && input->pointerReleased()) {
        float dx = input->pointerWorld().x - swipeFrom_->x;
        swipeFrom_.reset();
        // Moving left by 1.2 units or more goes on, moving right goes back; a shorter move such as
        // 0.5 does nothing.
        if (dx <= -kSwipe) next();
        else if (dx >= kSwipe) previous();
    }
}

void PhotoAlbumView::show(std::size_t index) {
    if (photos_.empty()) return layout();
    shown_ = std::min(index, photos_.size() - 1);
    // The strip follows the shown photo.
    std::size_t places = std::max<std::size_t>(thumbs.size(), 1);
    // Slides the strip just far enough. With 5 places, first_ 0 and photo 7 shown, first_ becomes
    // 7 + 1 - 5 = 3. The last step leaves no empty places at the end after the list has shrunk.
    if (*shown_ < first_) first_ = *shown_;
    if (*shown_ >= first_ + places) first_ = *shown_ + 1 - places;
    first_ = std::min(first_, photos_.size() > places ? photos_.size() - places : 0);
    layout();
}

void PhotoAlbumView::layout() {
    bool any = !photos_.empty();
    if (emptyNote) emptyNote->setActive(!any);
    if (deleteButton) deleteButton->setActive(any);
    if (large) {
        large->gameObject().setActive(any);
        if (any) large->setSprite(photos_[*shown_].picture);
    }
    for (std::size_t place = 0; place < thumbs.size(); ++place) {
        if (!thumbs[place]) continue;
        std::size_t index = first_ + place;
        bool filled = index < photos_.size();
        thumbs[place]->gameObject().setActive(filled);
        if (!filled) continue;
        thumbs[place]->setSprite(photos_[index].picture);
        thumbs[place]->color = shown_ == index ? vel::Color{1, 1, 1, 1} : vel::Color{1, 1, 1, 0.7f};
    }
    if (counter)
        counter->setText(any ? std::to_string(*shown_ + 1) + " / " + std::to_string(photos_.size()) : std::string());
}

void PhotoAlbumView::showThumb(std::string_view place) {
    // The place counts within the strip: with first_ 3, place "2" is photo 5.
    std::size_t index = first_ + static_cast<std::size_t>(vel::parseIndex(place));
    if (index < photos_.size()) show(index);
}

void PhotoAlbumView::next() {
    if (shown_ && *shown_ + 1 < photos_.size()) show(*shown_ + 1);
}

void PhotoAlbumView::previous() {
    if (shown_ && *shown_ > 0) show(*shown_ - 1);
}

void PhotoAlbumView::deletePhoto() {
    GrownUpGate* gate = GrownUpGate::Instance();
    if (!shown_ || !gate) {
        if (!gate) vel::log::warn("no grown-up check in this scene; the photo stays");
        return;
    }
    // Copied by name because the list may be read again before the grown-up answers; the callback
    // then looks the photo up afresh.
    std::string name = photos_[*shown_].name;
    gate->ask([this, name] {
        vel::PhotoAlbum* source = album();
        auto it = std::find_if(photos_.begin(), photos_.end(), [&](const auto& p) { return p.name == name; });
        if (!source || it == photos_.end() || !source->remove(*it)) return;
        // A later photo may take the freed name: its picture must not be this one's.
        if (auto* render = engine().service<vel::RenderSystem>()) render->pictures().forget(it->picture);
        // Taken before list replaces photos_, which makes `it` invalid. The same index then shows
        // the photo that followed, or the new last one.
        std::size_t at = static_cast<std::size_t>(it - photos_.begin());
        list(false);
        if (!photos_.empty()) show(std::min(at, photos_.size() - 1));
        vel::log::info("album: {} removed", name);
    });
}
