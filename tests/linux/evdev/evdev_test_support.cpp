#include "evdev_test_support.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace zentrivo::linux_desktop::testing {

input_event event_at(std::int64_t at_ms, std::uint16_t type, std::uint16_t code,
                     std::int32_t value) {
    input_event event{};
    // Milliseconds are split into whole seconds and microseconds: 1280 becomes 1 s and 280000 µs.
    event.input_event_sec = at_ms / 1000;
    event.input_event_usec = (at_ms % 1000) * 1000;
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}

// The closing SYN_REPORT marks the end of a packet, as the kernel does after events that belong
// together.
std::vector<input_event> key_packet(std::int64_t at_ms, std::uint16_t code, std::int32_t value) {
    return {event_at(at_ms, EV_KEY, code, value), event_at(at_ms, EV_SYN, SYN_REPORT, 0)};
}

// All the axes share one packet and one time, as when a wheel reports a notch in coarse and fine
// steps at once.
std::vector<input_event> rel_packet(std::int64_t at_ms,
                                    std::vector<std::pair<std::uint16_t, std::int32_t>> axes) {
    std::vector<input_event> events;
    for (const auto& [code, value] : axes) {
        events.push_back(event_at(at_ms, EV_REL, code, value));
    }
    events.push_back(event_at(at_ms, EV_SYN, SYN_REPORT, 0));
    return events;
}

InputFolder::InputFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zentrivo-evdev-XXXXXX");
    // mkdtemp writes the real name over the X's, so it needs the string's own buffer, and the path
    // can be stored only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    }
    path_ = pattern;
}

InputFolder::~InputFolder() {
    std::error_code ignored;
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program.
    std::filesystem::remove_all(path_, ignored);
}

void InputFolder::add_fifo(const std::string& name) const {
    if (::mkfifo((path_ / name).c_str(), 0600) != 0) {
        throw std::runtime_error(std::string("mkfifo: ") + std::strerror(errno));
    }
}

RecordedDevice::RecordedDevice(const InputFolder& folder, const std::string& name)
    // Without a reader this fails at once (ENXIO) instead of blocking the test.
    : fd_(::open((folder.path() / name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (!fd_.valid()) {
        throw std::runtime_error("nobody reads " + name + ": " + std::strerror(errno));
    }
}

void RecordedDevice::write(const std::vector<input_event>& events) const {
    write_bytes(events.data(), events.size() * sizeof(input_event));
}

void RecordedDevice::write_bytes(const void* data, std::size_t size) const {
    // The pipe is non-blocking, so a full one makes the write fail instead of waiting for the
    // reader. A write cut short counts as a failure too, since half an event would upset what
    // follows.
    if (::write(fd_.get(), data, size) != static_cast<ssize_t>(size)) {
        throw std::runtime_error(std::string("write: ") + std::strerror(errno));
    }
}

KeyDecision RecordingHandler::on_key_event(KeyMessage message, std::uint32_t virtual_key) noexcept {
    // The longest line, "key release 0xffffffff", has 22 characters and fits with its end mark.
    // Tests expect small hex digits without padding, as in "key press 0x41".
    char line[32];
    std::snprintf(line, sizeof line, "key %s 0x%x",
                  message == KeyMessage::press ? "press" : "release", virtual_key);
    // The observer may call from its pump thread while the test thread takes the lines, so both
    // sides hold the mutex.
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
    return KeyDecision::consume;
}

void RecordingHandler::on_mouse_event(MouseMessage message) noexcept {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(message == MouseMessage::button_press     ? "mouse button_press"
                        : message == MouseMessage::button_release ? "mouse button_release"
                                                                  : "mouse wheel_turn");
}

void RecordingHandler::on_input_lost() noexcept {
    std::lock_guard lock(mutex_);
    lines_.emplace_back("input lost");
}

std::vector<std::string> RecordingHandler::take() {
    std::lock_guard lock(mutex_);
    // Reading and emptying happen under one lock, so a line that arrives meanwhile is neither lost
    // nor returned twice.
    return std::exchange(lines_, {});
}

} // namespace zentrivo::linux_desktop::testing
