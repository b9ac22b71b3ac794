#pragma once

#include "platform/linux/x11_forward.h"
#include <cstdint>
#include <memory>

#include "platform/keyboard_layout.h"

struct xkb_context;
struct xkb_keymap;

namespace zentrivo::linux_desktop {

// The X server's keyboard layout, on GDK's connection and the main thread. The labels are worked
// out when the server's keymap or its active group (the layout the user picked on the panel)
// changes, from the XKB events GDK dispatches, and kept: opening the overlay only copies them.
class X11KeyboardLayout final : public KeyboardLayout {
public:
    X11KeyboardLayout();
    ~X11KeyboardLayout() override;
    X11KeyboardLayout(const X11KeyboardLayout&) = delete;
    X11KeyboardLayout& operator=(const X11KeyboardLayout&) = delete;

    // Once GDK's display is open: reads the keymap and starts following it. Without XKB the
    // labels stay a US layout's.
    void follow_gdk_display();
    KeyLabels key_labels() override;
    // GDK's event filter hands every event of its connection here.
    void handle_x_event(const XEvent& event);

private:
    struct KeymapFree {
        void operator()(xkb_keymap* keymap) const;
    };
    struct ContextFree {
        void operator()(xkb_context* context) const;
    };
    static int reload_when_idle(void* self);
    void reload_keymap();
    void relabel();

    Display* display_ = nullptr;
    int xkb_event_base_ = -1;
    std::int32_t device_ = -1;
    std::uint32_t group_ = 0;
    bool keymap_stale_ = false;
    std::unique_ptr<xkb_context, ContextFree> context_;
    std::unique_ptr<xkb_keymap, KeymapFree> keymap_;
    KeyLabels labels_;
};

} // namespace zentrivo::linux_desktop
