#pragma once

#include <gio/gio.h>
#include <memory>
#include <utility>

namespace zentrivo::linux_desktop {

// Owners for what GDBus hands out by id or by reference, beside glib_handles.h: each gives it
// back the one way GDBus asks for its kind.

struct GDBusNodeInfoUnref {
    void operator()(GDBusNodeInfo* info) const {
        if (info != nullptr) {
            g_dbus_node_info_unref(info);
        }
    }
};
using GDBusNodeInfoPtr = std::unique_ptr<GDBusNodeInfo, GDBusNodeInfoUnref>;

// An id that a GDBus call returned and a matching call gives back: a name owned on a bus
// (g_bus_unown_name), a name watched (g_bus_unwatch_name).
template <void (*Release)(guint)> class BusId {
public:
    BusId() = default;
    explicit BusId(guint id) : id_(id) {}
    BusId(const BusId&) = delete;
    BusId& operator=(const BusId&) = delete;
    BusId(BusId&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    BusId& operator=(BusId&& other) noexcept {
        if (this != &other) {
            reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ~BusId() { reset(); }
    void reset() {
        if (id_ != 0) {
            Release(std::exchange(id_, 0));
        }
    }

private:
    guint id_ = 0;
};
using BusNameOwnership = BusId<&g_bus_unown_name>;
using BusNameWatch = BusId<&g_bus_unwatch_name>;

// An object exported on a connection, unexported with its owner.
class DbusObjectRegistration {
public:
    DbusObjectRegistration() = default;
    DbusObjectRegistration(GDBusConnection* connection, guint id)
        : connection_(connection != nullptr
                          ? static_cast<GDBusConnection*>(g_object_ref(connection))
                          : nullptr),
          id_(id) {}
    DbusObjectRegistration(const DbusObjectRegistration&) = delete;
    DbusObjectRegistration& operator=(const DbusObjectRegistration&) = delete;
    DbusObjectRegistration(DbusObjectRegistration&& other) noexcept
        : connection_(std::exchange(other.connection_, nullptr)), id_(std::exchange(other.id_, 0)) {
    }
    DbusObjectRegistration& operator=(DbusObjectRegistration&& other) noexcept {
        if (this != &other) {
            reset();
            connection_ = std::exchange(other.connection_, nullptr);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ~DbusObjectRegistration() { reset(); }
    void reset() {
        if (connection_ != nullptr && id_ != 0) {
            g_dbus_connection_unregister_object(connection_, id_);
        }
        if (connection_ != nullptr) {
            g_object_unref(connection_);
        }
        connection_ = nullptr;
        id_ = 0;
    }
    bool registered() const { return id_ != 0; }

private:
    GDBusConnection* connection_ = nullptr;
    guint id_ = 0;
};

} // namespace zentrivo::linux_desktop
