/*
 * Keeps the simulated desktop's state and answers questions about it: the bounds of the monitors,
 * forced failures and system error texts. Effects collect in a log under the mutex until a take
 * call empties it. Posted tasks wait in a queue under the same mutex, and run_main_tasks works
 * through them on the thread that calls it, running the wake handler when a wake-up was requested.
 */
#include "platform/sim/sim_world.h"

#include "platform/common/key_places.h"

#include <algorithm>
#include <limits>

namespace zentrivo::sim {

SimWorld::SimWorld(std::filesystem::path appdata_folder)
    : key_labels(us_key_labels()), appdata(std::move(appdata_folder)) {
    set_default_monitor();
}

void SimWorld::set_default_monitor() {
    Monitor first;
    first.name = "\\\\.\\DISPLAY1";
    first.position = {0, 0};
    first.size = {1920, 1080};
    first.work_area_position = {0, 0};
    // The work area is 40 shorter than the screen, which leaves a strip along the bottom outside
    // it.
    first.work_area_size = {1920, 1040};
    monitors = {first};
    primary = 0;
    pointer = {960, 540};
}

// Reading the entry does not use it up: the operation keeps failing until the entry is erased from
// `failures`.
std::optional<std::uint32_t> SimWorld::failing(std::string_view operation) {
    std::lock_guard lock(mutex);
    const auto found = failures.find(operation);
    if (found == failures.end()) {
        return std::nullopt;
    }
    return found->second;
}

VirtualDesktop SimWorld::virtual_desktop() {
    std::lock_guard lock(mutex);
    if (virtual_desktop_override) {
        return *virtual_desktop_override;
    }
    if (monitors.empty()) {
        return {};
    }
    // The edges are worked out in 64 bits because a position plus a size can pass the 32-bit
    // range. A monitor 1920 wide at x 0 and one 1280 wide at x -1280 give left -1280, right 1920
    // and so width 3200.
    std::int64_t left = std::numeric_limits<std::int64_t>::max();
    std::int64_t top = left;
    std::int64_t right = std::numeric_limits<std::int64_t>::min();
    std::int64_t bottom = right;
    for (const Monitor& monitor : monitors) {
        left = std::min<std::int64_t>(left, monitor.position.x);
        top = std::min<std::int64_t>(top, monitor.position.y);
        right =
            std::max<std::int64_t>(right, std::int64_t{monitor.position.x} + monitor.size.width);
        bottom =
            std::max<std::int64_t>(bottom, std::int64_t{monitor.position.y} + monitor.size.height);
    }
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
            static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

void SimWorld::record(nlohmann::ordered_json effect) {
    std::lock_guard lock(mutex);
    effects_.push_back(std::move(effect));
}

std::vector<nlohmann::ordered_json> SimWorld::take_effect_lines() {
    std::lock_guard lock(mutex);
    return std::exchange(effects_, {});
}

std::vector<nlohmann::json> SimWorld::take_effects() {
    const std::vector<nlohmann::ordered_json> lines = take_effect_lines();
    return {lines.begin(), lines.end()};
}

void SimWorld::post_to_main(std::function<void()> task) {
    std::lock_guard lock(mutex);
    main_tasks_.push_back(std::move(task));
}

void SimWorld::run_main_tasks() {
    for (;;) {
        // The flag is cleared before the handler runs, so a request made during the handler is
        // kept for the next turn.
        if (wake_requested_.exchange(false) && wake_handler_) {
            wake_handler_();
        }
        std::function<void()> task;
        {
            std::lock_guard lock(mutex);
            if (main_tasks_.empty()) {
                // A wake-up can arrive after the check at the top of the loop; going round again
                // keeps it from being left behind.
                if (wake_requested_.load()) {
                    continue;
                }
                return;
            }
            task = std::move(main_tasks_.front());
            main_tasks_.pop_front();
        }
        // Runs outside the lock's scope, so a long task does not keep other threads from the
        // world.
        task();
    }
}

std::string system_message(std::uint32_t code) {
    static const std::map<std::uint32_t, std::string> messages = {
        {1, "Incorrect function."},
        {2, "The system cannot find the file specified."},
        {3, "The system cannot find the path specified."},
        {5, "Access is denied."},
        {6, "The handle is invalid."},
        {8, "Not enough memory resources are available to process this command."},
        {32, "The process cannot access the file because it is being used by another process."},
        {87, "The parameter is incorrect."},
        {112, "There is not enough space on the disk."},
        {1400, "Invalid window handle."},
        {1409, "Hot key is already registered."},
        {1428, "Cannot set nonlocal hook without a module handle."},
    };
    const auto found = messages.find(code);
    return found == messages.end() ? std::string() : found->second;
}

std::string system_error_text(std::uint32_t code) {
    std::string message = system_message(code);
    // A code outside the table, such as 7, gets this text in place of an empty description.
    if (message.empty()) {
        message = "Unknown error";
    }
    return os_error_text(message, code);
}

} // namespace zentrivo::sim
