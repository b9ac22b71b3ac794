/*
 * Lists the compositor's globals over a short-lived connection of its own. The registry listener
 * appends each name to a local vector, which outlives the connection that writes to it.
 */
#include "platform/linux/wayland/wayland_registry_probe.h"

#include <cstdint>
#include <wayland-client.h>

namespace zentrivo::linux_desktop {
namespace {

void on_global(void* names, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    static_cast<std::vector<std::string>*>(names)->emplace_back(interface);
}

// Must exist though it does nothing: libwayland aborts on an event whose listener entry is null.
void on_global_remove(void*, wl_registry*, std::uint32_t) {}

} // namespace

std::optional<std::vector<std::string>> wayland_registry_globals() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    static constexpr wl_registry_listener listener{on_global, on_global_remove};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &names);
    // The globals are announced before the roundtrip's reply, so the list is complete when it
    // returns.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) {
        return std::nullopt;
    }
    return names;
}

} // namespace zentrivo::linux_desktop
