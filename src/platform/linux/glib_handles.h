#pragma once

#include <glib-object.h>
#include <glib.h>
#include <memory>
#include <utility>

namespace zentrivo::linux_desktop {

// Owners for the GLib values this platform keeps beyond one statement. Each releases exactly
// the way GLib asks for its kind, so no path out of a function leaks a reference.

template <class T> struct GObjectUnref {
    void operator()(T* object) const {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
};
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

// Takes over a reference the caller already owns (a "transfer full" return value).
template <class T> GObjectPtr<T> adopt_object(T* object) {
    return GObjectPtr<T>(object);
}

struct GFreeDeleter {
    void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorDeleter {
    void operator()(GError* error) const {
        if (error != nullptr) {
            g_error_free(error);
        }
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GBytesDeleter {
    void operator()(GBytes* bytes) const {
        if (bytes != nullptr) {
            g_bytes_unref(bytes);
        }
    }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;

struct GVariantDeleter {
    void operator()(GVariant* variant) const {
        if (variant != nullptr) {
            g_variant_unref(variant);
        }
    }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;

// A GLib source attached to the default main context, removed when the owner goes away.
class SourceId {
public:
    SourceId() = default;
    explicit SourceId(guint id) : id_(id) {}
    SourceId(const SourceId&) = delete;
    SourceId& operator=(const SourceId&) = delete;
    SourceId(SourceId&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    SourceId& operator=(SourceId&& other) noexcept {
        if (this != &other) {
            reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ~SourceId() { reset(); }

    void reset() {
        if (id_ != 0) {
            g_source_remove(id_);
            id_ = 0;
        }
    }
    // For a source whose callback returned G_SOURCE_REMOVE: GLib already removed it.
    void forget() { id_ = 0; }
    guint id() const { return id_; }

private:
    guint id_ = 0;
};

// A signal connection that is undone when the owner goes away, while the instance lives.
class SignalConnection {
public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, gulong id) : instance_(instance), id_(id) {}
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    ~SignalConnection() {
        if (instance_ != nullptr && id_ != 0 && g_signal_handler_is_connected(instance_, id_)) {
            g_signal_handler_disconnect(instance_, id_);
        }
    }

private:
    gpointer instance_ = nullptr;
    gulong id_ = 0;
};

} // namespace zentrivo::linux_desktop
