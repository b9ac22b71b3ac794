#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <poll.h>

#include "platform/keyboard_hook.h"
#include "platform/posix/file_descriptor.h"

namespace zentrivo::linux_desktop {

// Where the kernel publishes its input devices.
inline constexpr std::string_view EVDEV_INPUT_DIRECTORY = "/dev/input";
// The observer's refusal: this text, the directory, ": " and the reason.
inline constexpr std::string_view EVDEV_OBSERVER_UNAVAILABLE =
    "Unable to observe the keyboards in ";
inline constexpr std::string_view EVDEV_OBSERVER_START_TIMED_OUT =
    "Timed out while starting the input device observer";

class EvdevDeviceWatcher;

// The activation path on Wayland where the user may read /dev/input/event* (the "input" group):
// it reads every keyboard and pointer there and reports their keys, buttons and wheel notches to
// the hook's handler on the hook thread. It only observes: no device is grabbed and no decision of
// the handler is acted on, so every event still reaches the compositor as it was. Devices plugged
// in and out are followed. Keys held on a device that goes away are released in the handler's
// view, after telling it that input was lost, so that the release cannot complete a tap.
class EvdevInputObserver final : public KeyboardHookBackend {
public:
    // `directory` is where the event devices live; tests point it at a folder of their own.
    explicit EvdevInputObserver(std::filesystem::path directory = EVDEV_INPUT_DIRECTORY);
    ~EvdevInputObserver() override;
    EvdevInputObserver(const EvdevInputObserver&) = delete;
    EvdevInputObserver& operator=(const EvdevInputObserver&) = delete;

    // Opens every readable keyboard and pointer and starts following the directory. Fails, with
    // EVDEV_OBSERVER_UNAVAILABLE and the reason, when the directory cannot be read or holds no
    // device that can be read: the program then needs the compositor's key binding instead.
    Status install(KeyEventHandler& handler) override;
    std::string start_timed_out_text() const override;
    // Reads until `stop`; returns at once if the observer is not installed.
    void pump_messages() override;
    // The observer takes no key from anyone, so the overlay's capture changes nothing here.
    void capture_changed(bool) noexcept override {}

    // Any thread: makes `pump_messages` return.
    void stop() noexcept;
    // Hook thread: waits at most `timeout` for input, then reports everything that is ready, in
    // the order it happened across devices. False once stopped or when waiting failed. The pump
    // is this in a loop; tests call it with no wait to step through a recorded stream.
    bool dispatch_ready(std::chrono::milliseconds timeout);
    // The devices being read at the moment.
    std::size_t device_count() const;

private:
    void hand_on_in_order();

    std::filesystem::path directory_;
    posix::FileDescriptor wake_;
    std::atomic<bool> stopped_{false};
    std::unique_ptr<EvdevDeviceWatcher> watcher_;
    KeyEventHandler* handler_ = nullptr;
    // Kept between rounds so that waiting allocates nothing once the devices are known.
    std::vector<pollfd> watched_;
    std::vector<std::size_t> next_pending_;
};

} // namespace zentrivo::linux_desktop
