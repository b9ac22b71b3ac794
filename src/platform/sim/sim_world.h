#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/common/window_registry.h"
#include "platform/geometry.h"
#include "platform/keyboard_layout.h"
#include "platform/status.h"
#include "platform/window_shell.h"

namespace zentrivo::sim {

struct SimWindow {
    bool visible = false;
    Point position;
    Size size;
    bool focusable = true;
    bool ignore_cursor = false;
    bool topmost = false;
    bool focused = false;
    bool minimized = false;
    std::function<CloseDecision()> close_handler;
};

struct SimTrayState {
    std::string tooltip;
    std::vector<std::pair<std::string, std::string>> items;
    std::function<void(const std::string&)> on_menu_item;
};

// The in-memory Windows-like world every sim service reads and changes, and the recorder of what
// the program did to it. One mutex guards it all: the main thread and the hook thread both reach
// it, one at a time.
class SimWorld {
public:
    explicit SimWorld(std::filesystem::path appdata);

    std::recursive_mutex mutex;

    std::vector<Monitor> monitors;
    // Index into `monitors` of the primary monitor; none models a system that reports none.
    std::optional<std::size_t> primary;
    std::optional<VirtualDesktop> virtual_desktop_override;
    PointF pointer;
    bool left_button_down = false;
    std::vector<std::string> shortcuts_taken;
    std::vector<std::string> registered_shortcuts;
    std::map<std::string, std::string> run_values;
    bool hook_silent = false;
    // Windows has removed the installed keyboard hook without a word: keys reach Raw Input only.
    bool hook_removed = false;
    // What the user's keyboard layout prints on the grid's keys.
    KeyLabels key_labels;
    // What the sim shows of each window is the window itself, so the registry's own visibility
    // cache goes unused here.
    WindowRegistry<SimWindow> windows;
    std::optional<SimTrayState> tray;
    std::int64_t now_ms = 0;
    std::optional<int> exit_code;
    std::filesystem::path appdata;
    std::thread::id main_thread = std::this_thread::get_id();
    // Window definitions the shell skips at start, by label.
    std::set<std::string, std::less<>> windows_left_out;
    // The single-instance service: for each identifier with a running copy, how to reach it.
    std::map<std::string, std::function<void()>, std::less<>> running_copies;

    // The operation of that name fails with this system error code while set.
    std::map<std::string, std::uint32_t, std::less<>> failures;
    std::optional<std::uint32_t> failing(std::string_view operation);

    VirtualDesktop virtual_desktop();
    void set_default_monitor();

    // Effect lines, in the order they happened; each keeps its members in the order the program
    // or the sim wrote them.
    void record(nlohmann::ordered_json effect);
    std::vector<nlohmann::ordered_json> take_effect_lines();
    // The same as plain JSON values, for comparisons that do not care about member order.
    std::vector<nlohmann::json> take_effects();

    // Tasks posted to the main thread, run by whoever drives the world.
    void post_to_main(std::function<void()> task);
    // Runs posted tasks, including those posted while running, until none is left; a wake-up
    // asked for in between runs the wake handler first.
    void run_main_tasks();
    // Any thread, without allocating: the main thread runs the wake handler at its next turn.
    void wake_main_thread() noexcept { wake_requested_.store(true); }
    void set_wake_handler(std::function<void()> handler) { wake_handler_ = std::move(handler); }

    bool on_main_thread() const { return std::this_thread::get_id() == main_thread; }

private:
    std::vector<nlohmann::ordered_json> effects_;
    std::deque<std::function<void()>> main_tasks_;
    std::atomic<bool> wake_requested_{false};
    std::function<void()> wake_handler_;
};

// The system's description of an error code, as Windows' FormatMessage gives it (empty when the
// system has no message for the code).
std::string system_message(std::uint32_t code);
// "<description> (os error <code>)", the form every platform layer reports system failures in.
std::string system_error_text(std::uint32_t code);

} // namespace zentrivo::sim
