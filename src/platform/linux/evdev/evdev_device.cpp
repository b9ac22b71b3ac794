/*
 * Turns the byte stream of one descriptor into decoded inputs queued in `pending_`. Reads append
 * to a fixed buffer, whole events go through the decoder, and a leftover fragment waits at the
 * front for the next read. When the stream stops, the decoder releases what was held, and the
 * queue stays for the caller to collect.
 */
#include "platform/linux/evdev/evdev_device.h"

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zentrivo::linux_desktop {
namespace {

// The kernel's own view of which keys are down, for resynchronising after lost events. A pipe
// has none.
std::optional<EvdevKeyBits> read_kernel_key_state(int fd) {
    std::array<unsigned char, (KEY_CNT + 7) / 8> bytes{};
    if (::ioctl(fd, EVIOCGKEY(bytes.size()), bytes.data()) < 0) {
        return std::nullopt;
    }
    EvdevKeyBits held;
    for (std::size_t code = 0; code < KEY_CNT; ++code) {
        // The state is a bitmap, lowest bit first: code 30 is bit 6 of byte 3.
        held.set(code, (bytes[code / 8] >> (code % 8)) & 1);
    }
    return held;
}

} // namespace

EvdevDevice::EvdevDevice(posix::FileDescriptor fd, std::string name)
    : fd_(std::move(fd)), name_(std::move(name)),
      decoder_([raw_fd = fd_.get()] { return read_kernel_key_state(raw_fd); }) {
    pending_.reserve(EVENTS_PER_READ * 2);
}

void EvdevDevice::read_available() {
    while (!ended_) {
        // Decoding leaves less than one event in the buffer, so the length asked for is never 0
        // and a result of 0 does mean end of file.
        const ssize_t count = ::read(fd_.get(), bytes_.data() + filled_, bytes_.size() - filled_);
        if (count > 0) {
            filled_ += static_cast<std::size_t>(count);
            decode_complete_events();
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        // End of file or ENODEV: the device was unplugged (or the recording ended).
        end();
    }
}

void EvdevDevice::decode_complete_events() {
    const std::size_t complete = filled_ / sizeof(input_event);
    for (std::size_t i = 0; i < complete; ++i) {
        input_event event;
        std::memcpy(&event, bytes_.data() + i * sizeof event, sizeof event);
        last_time_us_ = evdev_event_time_us(event);
        decoder_.decode(event, pending_);
    }
    const std::size_t used = complete * sizeof(input_event);
    // With 24-byte events and 60 bytes filled, two events (48 bytes) are used and the last 12
    // bytes move to the front.
    std::memmove(bytes_.data(), bytes_.data() + used, filled_ - used);
    filled_ -= used;
}

void EvdevDevice::end() {
    if (ended_) {
        return;
    }
    ended_ = true;
    filled_ = 0;
    // The last event's time is used so that the releases do not sort before the presses they undo.
    decoder_.release_everything(last_time_us_, pending_);
}

} // namespace zentrivo::linux_desktop
