#pragma once

#include "platform/linux/x11_forward.h"
#include <functional>
#include <gdk/gdk.h>
#include <string>
#include <vector>

#include "platform/shortcut_service.h"

namespace zentrivo::linux_desktop {

// System-wide combinations as passive key grabs on the root window of GDK's own connection, so
// that presses and releases arrive with GDK's events on the main thread.
class X11ShortcutService final : public ShortcutService {
public:
    using Handler = std::function<void(const std::string& shortcut, ShortcutState state)>;

    X11ShortcutService() = default;
    X11ShortcutService(const X11ShortcutService&) = delete;
    X11ShortcutService& operator=(const X11ShortcutService&) = delete;
    ~X11ShortcutService() override;

    // Fixed when the application is built, before any combination is registered.
    void set_handler(Handler handler) { handler_ = std::move(handler); }

    Status unregister_all() override;
    Status register_shortcut(std::string_view text) override;

private:
    struct Registration {
        std::string text;
        KeyCode keycode = 0;
        unsigned modifiers = 0;
        bool held = false;
    };

    static GdkFilterReturn filter(GdkXEvent* native, GdkEvent* event, gpointer self);
    GdkFilterReturn on_x_event(const XEvent& event);
    Display* display() const;

    Handler handler_;
    std::vector<Registration> registrations_;
    bool filter_installed_ = false;
};

} // namespace zentrivo::linux_desktop
