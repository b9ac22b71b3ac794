#pragma once

#include <functional>
#include <gio/gio.h>
#include <string>

#include "platform/linux/glib_handles.h"

namespace zentrivo::linux_desktop {

// The method KWin's modifier-only shortcut calls (kwin_modifier_shortcut), exported on the
// session bus under the program's id. Only KWin's own connection may call it: any other caller
// on the bus is refused. Main thread only; the bus is served by the GLib main loop.
class KwinDbusActivation {
public:
    KwinDbusActivation(std::string service, std::function<void()> on_tap);
    KwinDbusActivation(const KwinDbusActivation&) = delete;
    KwinDbusActivation& operator=(const KwinDbusActivation&) = delete;
    ~KwinDbusActivation();

    // Asks for the name; the method answers once the bus has granted it.
    void start();
    // Makes KWin read kwinrc again (org.kde.KWin /KWin reconfigure), without waiting.
    void reconfigure_kwin();

private:
    static void on_bus_acquired(GDBusConnection* connection, const gchar* name, gpointer self);
    static void on_name_lost(GDBusConnection* connection, const gchar* name, gpointer self);
    static void on_kwin_appeared(GDBusConnection* connection, const gchar* name, const gchar* owner,
                                 gpointer self);
    static void on_kwin_vanished(GDBusConnection* connection, const gchar* name, gpointer self);
    static void on_method_call(GDBusConnection* connection, const gchar* sender, const gchar* path,
                               const gchar* interface, const gchar* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer self);

    std::string service_;
    std::function<void()> on_tap_;
    GObjectPtr<GDBusConnection> connection_;
    GDBusNodeInfo* interface_info_ = nullptr;
    guint owner_id_ = 0;
    guint kwin_watch_id_ = 0;
    guint registration_id_ = 0;
    std::string kwin_owner_;
    bool reconfigure_pending_ = false;
};

} // namespace zentrivo::linux_desktop
