#include <algorithm>
#include <cstdint>

#include "platform/status.h"
#include "pointer/absolute_coordinates.h"
#include "pointer/mouse_actions.h"

namespace zentrivo {

Status send_mouse_input(MouseInputSink& sink, std::uint32_t flags, std::int32_t dx, std::int32_t dy,
                        std::int32_t data) {
    const InjectionResult result = sink.send(MouseInput{flags, dx, dy, data});
    if (result.inserted == 1) {
        return success();
    }
    return failure("SendInput failed: " + os_error_text(result.error_message, result.error_code));
}

std::int32_t normalise_absolute_coordinate(std::int32_t value, std::int32_t origin,
                                           std::int32_t extent) {
    // The offset is taken in 64 bits: for every desktop Windows can report it equals the 32-bit
    // difference, and a point far outside the desktop cannot wrap around to the opposite edge.
    const std::int64_t offset = std::int64_t{value} - std::int64_t{origin};
    const std::int64_t scaled = offset * ABSOLUTE_COORDINATE_MAX / (std::int64_t{extent} - 1);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, 0, ABSOLUTE_COORDINATE_MAX));
}

Status move_pointer_to(MouseInputSink& sink, std::int32_t x, std::int32_t y) {
    const VirtualDesktop desktop = sink.virtual_desktop();
    if (desktop.width < 2 || desktop.height < 2) {
        return failure("Windows reported an invalid virtual desktop");
    }
    return send_mouse_input(sink,
                            mouse_flags::move | mouse_flags::virtual_desk | mouse_flags::absolute,
                            normalise_absolute_coordinate(x, desktop.left, desktop.width),
                            normalise_absolute_coordinate(y, desktop.top, desktop.height), 0);
}

} // namespace zentrivo
