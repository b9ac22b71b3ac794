#pragma once

#include <optional>
#include <vector>

#include "platform/common/main_thread_check.h"
#include "platform/geometry.h"
#include "platform/status.h"

namespace zentrivo {

// The monitors and the pointer as the system reports them, in physical pixels. Like every window
// operation they are asked on the main thread: the public methods check that (in Debug builds)
// and then call the platform's `do_` method of the same name.
class Displays {
public:
    virtual ~Displays() = default;

    Result<PointF> cursor_position() {
        main_thread_.require("cursor_position");
        return do_cursor_position();
    }
    // The monitor whose rectangle contains the point (coordinates truncated and saturated to
    // 32 bits), never the nearest one.
    Result<std::optional<Monitor>> monitor_from_point(PointF point) {
        main_thread_.require("monitor_from_point");
        return do_monitor_from_point(point);
    }
    Result<std::optional<Monitor>> primary_monitor() {
        main_thread_.require("primary_monitor");
        return do_primary_monitor();
    }
    Result<std::vector<Monitor>> available_monitors() {
        main_thread_.require("available_monitors");
        return do_available_monitors();
    }

protected:
    // Made on the main thread.
    Displays() = default;

    virtual Result<PointF> do_cursor_position() = 0;
    virtual Result<std::optional<Monitor>> do_monitor_from_point(PointF point) = 0;
    virtual Result<std::optional<Monitor>> do_primary_monitor() = 0;
    virtual Result<std::vector<Monitor>> do_available_monitors() = 0;

private:
    MainThreadCheck main_thread_;
};

} // namespace zentrivo
