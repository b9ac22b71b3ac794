/*
 * Labels the alphabet keys from GDK's keymap for one layout group and caches the result. The first
 * request with a display open fetches the keymap and subscribes to its changes; a changed keymap
 * or a new group merely empties the cache, and the next request rebuilds it. US labels are the
 * base, so a key that cannot be resolved still has one.
 */
#include "platform/linux/wayland/gdk_keyboard_layout.h"

#include "platform/common/key_places.h"
#include "platform/linux/xkb_key_labels.h"

namespace zentrivo::linux_desktop {
namespace {

// The key value at level 1 of `group` of the key, or of the key's first group where it has fewer
// (XKB wraps a short key's groups the same way when it types).
std::optional<guint> unshifted_keyval(GdkKeymap* keymap, guint keycode, int group) {
    // GDK allocates both arrays on success and the caller frees them, so the loop must not return
    // early.
    GdkKeymapKey* keys = nullptr;
    guint* keyvals = nullptr;
    gint count = 0;
    if (!gdk_keymap_get_entries_for_keycode(keymap, keycode, &keys, &keyvals, &count)) {
        return std::nullopt;
    }
    std::optional<guint> found;
    std::optional<guint> first_group;
    for (gint index = 0; index < count; ++index) {
        if (keys[index].level != 0) {
            continue;
        }
        if (keys[index].group == group) {
            found = keyvals[index];
        }
        if (keys[index].group == 0) {
            first_group = keyvals[index];
        }
    }
    g_free(keys);
    g_free(keyvals);
    // With group 1 active and a key that has entries for group 0 alone, nothing is found for group
    // 1 and the group 0 value is returned.
    return found ? found : first_group;
}

} // namespace

GdkKeyboardLayout::~GdkKeyboardLayout() {
    // The signal holds a raw pointer to this object, so it must be disconnected before the object
    // goes.
    if (keymap_ != nullptr && keys_changed_ != 0) {
        g_signal_handler_disconnect(keymap_, keys_changed_);
    }
}

KeyLabels GdkKeyboardLayout::key_labels() {
    if (keymap_ == nullptr) {
        GdkDisplay* display = gdk_display_get_default();
        // Nothing is cached here, so a call made once the display is open still picks up the real
        // layout.
        if (display == nullptr) {
            return us_key_labels();
        }
        keymap_ = gdk_keymap_get_for_display(display);
        keys_changed_ = g_signal_connect(keymap_, "keys-changed",
                                         G_CALLBACK(&GdkKeyboardLayout::forget_labels), this);
    }
    if (!labels_) {
        labels_ = labels_of_group();
    }
    return *labels_;
}

void GdkKeyboardLayout::note_group(int group) {
    // Called with the same group again, this keeps the cached labels and avoids a rebuild.
    if (group != group_) {
        group_ = group;
        labels_.reset();
    }
}

void GdkKeyboardLayout::forget_labels(GdkKeymap*, gpointer self) {
    static_cast<GdkKeyboardLayout*>(self)->labels_.reset();
}

KeyLabels GdkKeyboardLayout::labels_of_group() const {
    KeyLabels labels = us_key_labels();
    const auto places = alphabet_key_places();
    for (std::size_t index = 0; index < places.size(); ++index) {
        const guint keycode = places[index].scan_code + XKB_KEYCODE_OFFSET;
        if (const std::optional<guint> keyval = unshifted_keyval(keymap_, keycode, group_)) {
            // A symbol without a label leaves the US one in place.
            if (std::optional<std::string> label = keysym_label(*keyval)) {
                labels[index] = std::move(*label);
            }
        }
    }
    return labels;
}

} // namespace zentrivo::linux_desktop
