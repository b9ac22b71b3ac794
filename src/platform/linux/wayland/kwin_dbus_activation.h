#pragma once

#include <functional>
#include <gio/gio.h>
#include <string>

#include "platform/linux/gio_bus_handles.h"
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
    GDBusNodeInfoPtr interface_info_;
    // Made last, so that they go first: no callback may outlive what it reads.
    DbusObjectRegistration registration_;
    BusNameWatch kwin_watch_;
    BusNameOwnership ownership_;
    std::string kwin_owner_;
    bool reconfigure_pending_ = false;
};

} // namespace zentrivo::linux_desktop
