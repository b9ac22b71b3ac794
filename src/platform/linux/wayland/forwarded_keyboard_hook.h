#pragma once

#include <cstdint>
#include <string>

#include "platform/keyboard_hook.h"
#include "platform/posix/file_descriptor.h"

namespace zentrivo::linux_desktop {

inline constexpr std::string_view FORWARDED_HOOK_INSTALL_FAILED =
    "Unable to start the Wayland keyboard hook: ";

// The keyboard hook on Wayland, where no client may watch the keys of others. Its keys come from
// the program itself: the overlay's layer surface while it holds the keyboard, and the
// activation that the compositor's binding hands over (`zentrivo --activate`). They are written,
// from any thread, as small records into a pipe that the hook thread reads, so the key state
// lives on the hook thread alone, exactly as with the X11 hook, and the writers take no lock.
class ForwardedKeyboardHook final : public KeyboardHookBackend {
public:
    ForwardedKeyboardHook();

    Status install(KeyEventHandler& handler) override;
    std::string start_timed_out_text() const override;
    void pump_messages() override;
    // The layer surface's exclusive keyboard suppresses the keys: nothing to grab.
    void capture_changed(bool) noexcept override {}

    // Any thread.
    void forward_key(KeyMessage message, std::uint32_t virtual_key) noexcept;
    void forward_mouse(MouseMessage message) noexcept;
    // Any thread: makes `pump_messages` return once the records before it are handed on.
    void stop() noexcept;

private:
    struct Record {
        std::uint32_t kind;
        std::uint32_t value;
    };
    void write_record(Record record) noexcept;

    posix::FileDescriptor read_end_;
    posix::FileDescriptor write_end_;
    KeyEventHandler* handler_ = nullptr;
};

} // namespace zentrivo::linux_desktop
