/*
 * Holds the picture to show and changes it ahead of the page's answer. A reset, free cursor mode
 * or a hiding alters it at once and records the answer awaited; until a page picture matches,
 * arriving ones lend only their look, so a late one cannot bring back an old selection.
 */
#include "platform/linux/native_overlay/overlay_picture_state.h"

#include "core/page_contract.h"

namespace zentrivo::linux_desktop {
namespace {

// Whether `picture` is the page's answer to an expected event.
bool answers(const OverlayPicture& picture, bool free_cursor) {
    return free_cursor ? picture.free_cursor : !picture.free_cursor && picture.level == 1;
}

} // namespace

bool OverlayPictureState::take_page_picture(const OverlayPicture& picture) {
    // Compared before the picture is overwritten below; a first picture answers false.
    const bool new_look = picture_ && !picture.same_look(*picture_);
    if (picture_ && awaited_free_cursor_ && !answers(picture, *awaited_free_cursor_)) {
        picture_->take_look_of(picture);
    } else {
        awaited_free_cursor_.reset();
        picture_ = picture;
    }
    return new_look;
}

bool OverlayPictureState::expect_event(std::string_view event, std::string_view payload_json) {
    if (event == EVENT_KEY_LABELS) {
        // The page learns the labels with the same event; its pictures then carry them too.
        const nlohmann::json labels = nlohmann::json::parse(payload_json, nullptr, false);
        // Text that does not parse becomes a discarded value, not an object, so relabel answers
        // false.
        return picture_ && relabel(*picture_, labels);
    }
    if (event == EVENT_OVERLAY_RESET) {
        wait_for(false);
    } else if (event == EVENT_ENTER_FREE_CURSOR) {
        wait_for(true);
    }
    return false;
}

void OverlayPictureState::hidden() {
    wait_for(false);
}

void OverlayPictureState::wait_for(bool free_cursor) {
    // Before the first page picture there is nothing to alter, so no answer is awaited.
    if (!picture_) {
        return;
    }
    awaited_free_cursor_ = free_cursor;
    if (free_cursor) {
        picture_->free_cursor = true;
    } else {
        picture_ = first_level_of(*picture_);
    }
}

} // namespace zentrivo::linux_desktop
