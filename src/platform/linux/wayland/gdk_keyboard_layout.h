#pragma once

#include <gtk/gtk.h>
#include <optional>

#include "platform/keyboard_layout.h"

namespace zentrivo::linux_desktop {

// The keyboard layout on Wayland, where the compositor hands its keymap to GDK's connection and
// no client can ask the X server. The labels come from GDK's keymap, worked out again when it
// changes ("keys-changed") and kept: opening the overlay only copies them. The active group (the
// layout the user switched to) reaches a client only with the keys its surfaces receive, so it is
// learnt from the overlay's own key events: after a switch, the overlay shows the new labels from
// the opening after the first key typed to it.
class GdkKeyboardLayout final : public KeyboardLayout {
public:
    GdkKeyboardLayout() = default;
    ~GdkKeyboardLayout() override;
    GdkKeyboardLayout(const GdkKeyboardLayout&) = delete;
    GdkKeyboardLayout& operator=(const GdkKeyboardLayout&) = delete;

    // Main thread, once GDK's display is open.
    KeyLabels key_labels() override;
    // The group of a key event the overlay received.
    void note_group(int group);

private:
    static void forget_labels(GdkKeymap*, gpointer self);
    KeyLabels labels_of_group() const;

    GdkKeymap* keymap_ = nullptr;
    gulong keys_changed_ = 0;
    int group_ = 0;
    std::optional<KeyLabels> labels_;
};

} // namespace zentrivo::linux_desktop
