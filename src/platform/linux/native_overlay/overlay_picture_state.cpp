#include "platform/linux/native_overlay/overlay_picture_state.h"

#include "core/page_contract.h"

namespace zentrivo::linux_desktop {
namespace {

// Whether `picture` is the page's answer to an expected event.
bool answers(const OverlayPicture& picture, bool free_cursor) {
    return free_cursor ? picture.free_cursor : !picture.free_cursor && picture.level == 1;
}

// `picture` with the look (labels, colours, sizes) of `look`.
OverlayPicture with_look_of(OverlayPicture picture, const OverlayPicture& look) {
    picture.columns = look.columns;
    picture.rows = look.rows;
    picture.column_labels = look.column_labels;
    picture.row_labels = look.row_labels;
    picture.grid_opacity = look.grid_opacity;
    picture.grid_line_color = look.grid_line_color;
    picture.text_color = look.text_color;
    picture.text_size = look.text_size;
    return picture;
}

} // namespace

bool OverlayPictureState::take_page_picture(const OverlayPicture& picture) {
    const bool new_look = picture_ && !picture.same_look(*picture_);
    if (picture_ && awaited_free_cursor_ && !answers(picture, *awaited_free_cursor_)) {
        picture_ = with_look_of(*picture_, picture);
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
