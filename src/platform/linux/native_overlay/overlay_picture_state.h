#pragma once

#include <optional>
#include <string_view>

#include "platform/linux/native_overlay/overlay_picture.h"

namespace zentrivo::linux_desktop {

// The picture the overlay window shows, following the page's pictures.
//
// Two events the program sends the page have a fixed outcome that the first frame after showing
// the window must already show, before the page has answered: "overlay-reset" (the first level)
// and "enter-free-cursor" (nothing). A picture the page sent before it handled such an event is
// out of date when it arrives; until the page's answer comes, only the look (labels, colours,
// sizes) is taken from the page's pictures. While the window is hidden, the state is the first
// level, which every opening starts with.
class OverlayPictureState {
public:
    // Answers whether the look changed (label images drawn for the old one are then stale).
    bool take_page_picture(const OverlayPicture& picture);
    // The program sends the page `event` with `payload_json`. Answers whether the look changed:
    // "key-labels" relabels the picture at once, so the opening it precedes shows the labels.
    bool expect_event(std::string_view event, std::string_view payload_json = "null");
    void hidden();

    // Nothing before the page's first picture.
    const std::optional<OverlayPicture>& current() const { return picture_; }

private:
    void wait_for(bool free_cursor);

    std::optional<OverlayPicture> picture_;
    // Set while the page's answer to an expected event is still to come: whether that answer
    // is free cursor mode.
    std::optional<bool> awaited_free_cursor_;
};

} // namespace zentrivo::linux_desktop
