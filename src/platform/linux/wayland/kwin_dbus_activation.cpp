/*
 * Exports a single D-Bus method and turns calls to it into on_tap_, provided they come from the
 * connection that owns KWin's bus name. start parses the interface description first, because
 * on_bus_acquired needs it to register the object, then begins the name watch and asks for the
 * service name. The watch callbacks keep kwin_owner_ current, and on_method_call compares the
 * sender with it. A reconfigure requested before the connection exists is remembered and sent from
 * on_bus_acquired.
 */
#include "platform/linux/wayland/kwin_dbus_activation.h"

#include <cstdio>

#include "platform/linux/wayland/kwin_modifier_shortcut.h"

namespace zentrivo::linux_desktop {
namespace {

constexpr const char* KWIN_SERVICE = "org.kde.KWin";

std::string introspection_xml() {
    return "<node><interface name='" + std::string(KWIN_ACTIVATION_INTERFACE) + "'><method name='" +
           std::string(KWIN_ACTIVATION_METHOD) + "'/></interface></node>";
}

} // namespace

KwinDbusActivation::KwinDbusActivation(std::string service, std::function<void()> on_tap)
    : service_(std::move(service)), on_tap_(std::move(on_tap)) {}

void KwinDbusActivation::start() {
    GError* error = nullptr;
    interface_info_.reset(g_dbus_node_info_new_for_xml(introspection_xml().c_str(), &error));
    GErrorPtr owned_error(error);
    if (!interface_info_) {
        std::fprintf(stderr, "Zentrivo: cannot describe its D-Bus method: %s\n",
                     owned_error->message);
        return;
    }
    // The callbacks get `this` as a raw pointer, which stays valid for the object's life because
    // the class can be neither copied nor moved.
    kwin_watch_ = BusNameWatch(
        g_bus_watch_name(G_BUS_TYPE_SESSION, KWIN_SERVICE, G_BUS_NAME_WATCHER_FLAGS_NONE,
                         &KwinDbusActivation::on_kwin_appeared,
                         &KwinDbusActivation::on_kwin_vanished, this, nullptr));
    // GLib calls on_bus_acquired before it requests the name, so the object can be exported by the
    // time other programs see the name.
    ownership_ = BusNameOwnership(g_bus_own_name(G_BUS_TYPE_SESSION, service_.c_str(),
                                                 G_BUS_NAME_OWNER_FLAGS_NONE,
                                                 &KwinDbusActivation::on_bus_acquired, nullptr,
                                                 &KwinDbusActivation::on_name_lost, this, nullptr));
}

void KwinDbusActivation::on_bus_acquired(GDBusConnection* connection, const gchar*, gpointer self) {
    auto* activation = static_cast<KwinDbusActivation*>(self);
    // The argument is only borrowed, so a reference of our own keeps the connection for
    // reconfigure_kwin.
    activation->connection_ =
        GObjectPtr<GDBusConnection>(static_cast<GDBusConnection*>(g_object_ref(connection)));
    static const GDBusInterfaceVTable VTABLE = {
        &KwinDbusActivation::on_method_call, nullptr, nullptr, {}};
    GError* error = nullptr;
    activation->registration_ = DbusObjectRegistration(
        connection,
        g_dbus_connection_register_object(connection, std::string(KWIN_ACTIVATION_PATH).c_str(),
                                          activation->interface_info_->interfaces[0], &VTABLE,
                                          activation, nullptr, &error));
    GErrorPtr owned_error(error);
    if (!activation->registration_.registered()) {
        std::fprintf(stderr, "Zentrivo: cannot export its D-Bus method: %s\n",
                     owned_error->message);
    }
    if (activation->reconfigure_pending_) {
        activation->reconfigure_kwin();
    }
}

void KwinDbusActivation::on_name_lost(GDBusConnection* connection, const gchar* name, gpointer) {
    // GLib passes a null connection when the bus could not be reached; the first format then
    // ignores the surplus `name` argument, which printf allows.
    std::fprintf(stderr,
                 connection == nullptr
                     ? "Zentrivo: no D-Bus session bus, so KWin cannot hand it the tap\n"
                     : "Zentrivo: the D-Bus name %s is taken, so KWin cannot hand it the tap\n",
                 name);
}

// `owner` is KWin's unique connection name, of the form :1.23, which is also the form in which the
// bus reports a sender.
void KwinDbusActivation::on_kwin_appeared(GDBusConnection*, const gchar*, const gchar* owner,
                                          gpointer self) {
    static_cast<KwinDbusActivation*>(self)->kwin_owner_ = owner;
}

// An empty owner makes on_method_call refuse every caller until KWin appears again.
void KwinDbusActivation::on_kwin_vanished(GDBusConnection*, const gchar*, gpointer self) {
    static_cast<KwinDbusActivation*>(self)->kwin_owner_.clear();
}

void KwinDbusActivation::on_method_call(GDBusConnection*, const gchar* sender, const gchar*,
                                        const gchar*, const gchar* method, GVariant*,
                                        GDBusMethodInvocation* invocation, gpointer self) {
    auto* activation = static_cast<KwinDbusActivation*>(self);
    // Any program on the session bus could call the method; only the compositor's own call is
    // a key the user typed.
    if (sender == nullptr || activation->kwin_owner_.empty() || activation->kwin_owner_ != sender) {
        g_dbus_method_invocation_return_dbus_error(invocation,
                                                   "org.freedesktop.DBus.Error.AccessDenied",
                                                   "Only KWin hands Zentrivo the Shift tap");
        return;
    }
    // The reply is handed to GLib before the callback runs, so KWin's call does not wait for
    // whatever on_tap_ does.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (std::string_view(method) == KWIN_ACTIVATION_METHOD && activation->on_tap_) {
        activation->on_tap_();
    }
}

void KwinDbusActivation::reconfigure_kwin() {
    if (!connection_) {
        reconfigure_pending_ = true;
        return;
    }
    reconfigure_pending_ = false;
    // Without a reply callback GLib marks the message as expecting no reply, so a failed
    // reconfigure goes unnoticed here.
    g_dbus_connection_call(connection_.get(), KWIN_SERVICE, "/KWin", KWIN_SERVICE, "reconfigure",
                           nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr,
                           nullptr);
}

} // namespace zentrivo::linux_desktop
