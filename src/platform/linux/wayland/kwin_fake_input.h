#pragma once

#include <cstdint>

#include "platform/geometry.h"
#include "platform/linux/wayland/desktop_backend_choice.h"

struct wl_registry;
struct org_kde_kwin_fake_input;

namespace zentrivo::linux_desktop {

// KWin's fake input, the pointer on KDE Plasma: one device of the seat, placed in the compositor's
// logical space. KWin ignores it until the client has said who it is and why, so binding it
// authenticates at once; KWin lets only programs whose desktop entry lists the interface in
// X-KDE-Wayland-Interfaces use it. Requests go out with the connection's next round trip.
class KwinFakeInput {
public:
    KwinFakeInput() = default;
    ~KwinFakeInput();
    KwinFakeInput(const KwinFakeInput&) = delete;
    KwinFakeInput& operator=(const KwinFakeInput&) = delete;

    void bind(wl_registry* registry, std::uint32_t name, std::uint32_t version);
    bool bound() const { return input_ != nullptr; }
    // Forgets the proxy; done before the display is disconnected.
    void release();

    // Absolute motion came with version 3 of the interface.
    bool places_pointer() const;
    std::uint32_t version() const { return version_; }
    void move_to(Point logical_pixel);
    void move_by(std::int32_t dx, std::int32_t dy);
    // `code` is the evdev button code.
    void button(std::uint32_t code, bool pressed);
    // Whole wheel steps (0 vertical, 1 horizontal); positive is down or right.
    void scroll(std::uint32_t axis, std::int32_t steps);

private:
    org_kde_kwin_fake_input* input_ = nullptr;
    std::uint32_t version_ = 0;
};

} // namespace zentrivo::linux_desktop
