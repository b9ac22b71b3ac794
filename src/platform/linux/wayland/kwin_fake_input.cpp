#include "platform/linux/wayland/kwin_fake_input.h"

#include <algorithm>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

namespace zentrivo::linux_desktop {
namespace {

// Absolute motion came with version 3; 4 adds only keys, which the program does not send.
constexpr std::uint32_t ABSOLUTE_MOTION_VERSION = 3;
constexpr std::uint32_t SPOKEN_VERSION = 4;

} // namespace

KwinFakeInput::~KwinFakeInput() {
    release();
}

void KwinFakeInput::release() {
    // The interface has no destructor request: forgetting the proxy is all a client can do.
    if (input_ != nullptr) {
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(input_));
        input_ = nullptr;
    }
}

void KwinFakeInput::bind(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
    if (input_ != nullptr) {
        return;
    }
    version_ = std::min(version, SPOKEN_VERSION);
    input_ = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, version_));
    org_kde_kwin_fake_input_authenticate(
        input_, "Zentrivo", "moves the pointer and clicks where the keyboard grid points");
}

bool KwinFakeInput::places_pointer() const {
    return version_ >= ABSOLUTE_MOTION_VERSION;
}

void KwinFakeInput::move_to(Point logical_pixel) {
    org_kde_kwin_fake_input_pointer_motion_absolute(input_, wl_fixed_from_int(logical_pixel.x),
                                                    wl_fixed_from_int(logical_pixel.y));
}

void KwinFakeInput::move_by(std::int32_t dx, std::int32_t dy) {
    org_kde_kwin_fake_input_pointer_motion(input_, wl_fixed_from_int(dx), wl_fixed_from_int(dy));
}

void KwinFakeInput::button(std::uint32_t code, bool pressed) {
    org_kde_kwin_fake_input_button(
        input_, code, pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
}

void KwinFakeInput::scroll(std::uint32_t axis, std::int32_t steps) {
    // A wheel step is 15 units of scroll distance, as libinput reports a mouse wheel.
    constexpr std::int32_t DISTANCE_PER_STEP = 15;
    org_kde_kwin_fake_input_axis(input_, axis, wl_fixed_from_int(steps * DISTANCE_PER_STEP));
}

} // namespace zentrivo::linux_desktop
