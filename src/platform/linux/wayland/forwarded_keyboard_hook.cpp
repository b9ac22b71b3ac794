/*
 * Carries key and mouse events from other threads to the hook thread through a pipe of fixed-size
 * records. The constructor makes the pipe, install reports whether that worked and stores the
 * handler, and the pump then blocks on reads and calls the handler until a stop record arrives.
 * Install must succeed before the pump runs, because the pump uses the handler without checking
 * it.
 */
#include "platform/linux/wayland/forwarded_keyboard_hook.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zentrivo::linux_desktop {
namespace {

// Record kinds shared by the writers and the pump. The pump treats a kind it does not test for as
// a key release, so a new kind needs its own branch there.
constexpr std::uint32_t KEY_PRESS = 0;
constexpr std::uint32_t KEY_RELEASE = 1;
constexpr std::uint32_t MOUSE = 2;
constexpr std::uint32_t STOP = 3;

} // namespace

ForwardedKeyboardHook::ForwardedKeyboardHook() {
    int ends[2] = {-1, -1};
    // A constructor has no status to return, so on failure both ends stay invalid and install
    // reports it.
    if (::pipe2(ends, O_CLOEXEC) == 0) {
        read_end_ = posix::FileDescriptor(ends[0]);
        write_end_ = posix::FileDescriptor(ends[1]);
    }
}

Status ForwardedKeyboardHook::install(KeyEventHandler& handler) {
    if (!read_end_.valid()) {
        return failure(std::string(FORWARDED_HOOK_INSTALL_FAILED) + "cannot make its pipe");
    }
    // Kept as a plain pointer: the handler must outlive the pump.
    handler_ = &handler;
    return success();
}

std::string ForwardedKeyboardHook::start_timed_out_text() const {
    return "Timed out while starting the Wayland keyboard hook";
}

void ForwardedKeyboardHook::write_record(Record record) noexcept {
    // A record is far below PIPE_BUF, so each write is whole even with several writers.
    ssize_t written = 0;
    do {
        written = ::write(write_end_.get(), &record, sizeof record);
    } while (written < 0 && errno == EINTR);
}

void ForwardedKeyboardHook::forward_key(KeyMessage message, std::uint32_t virtual_key) noexcept {
    // A record can say just press or release, so any other message has to be dropped here or it
    // would arrive as a release.
    if (message == KeyMessage::other || virtual_key == 0) {
        return;
    }
    write_record({message == KeyMessage::press ? KEY_PRESS : KEY_RELEASE, virtual_key});
}

void ForwardedKeyboardHook::forward_mouse(MouseMessage message) noexcept {
    write_record({MOUSE, static_cast<std::uint32_t>(message)});
}

void ForwardedKeyboardHook::stop() noexcept {
    write_record({STOP, 0});
}

void ForwardedKeyboardHook::pump_messages() {
    for (;;) {
        Record record{};
        const ssize_t got = ::read(read_end_.get(), &record, sizeof record);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // An end of file, a read error or a partial record ends the pump just as a stop does,
        // since no whole record can be taken from it.
        if (got != static_cast<ssize_t>(sizeof record) || record.kind == STOP) {
            return;
        }
        if (record.kind == MOUSE) {
            handler_->on_mouse_event(static_cast<MouseMessage>(record.value));
        } else {
            handler_->on_key_event(
                record.kind == KEY_PRESS ? KeyMessage::press : KeyMessage::release, record.value);
        }
    }
}

} // namespace zentrivo::linux_desktop
