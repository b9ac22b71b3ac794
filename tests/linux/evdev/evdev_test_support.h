#pragma once

#include <cstdint>
#include <filesystem>
#include <linux/input.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/keyboard_hook.h"
#include "platform/posix/file_descriptor.h"

namespace zentrivo::linux_desktop::testing {

// One recorded kernel event at `at_ms` milliseconds.
input_event event_at(std::int64_t at_ms, std::uint16_t type, std::uint16_t code,
                     std::int32_t value);
// A key or button event followed by the SYN_REPORT that ends its packet, as the kernel sends it.
std::vector<input_event> key_packet(std::int64_t at_ms, std::uint16_t code, std::int32_t value);
// A relative-axis packet (motion or wheel): each code with its value, then SYN_REPORT.
std::vector<input_event> rel_packet(std::int64_t at_ms,
                                    std::vector<std::pair<std::uint16_t, std::int32_t>> axes);
// Two recordings one after the other.
inline std::vector<input_event> operator+(std::vector<input_event> first,
                                          const std::vector<input_event>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A temporary folder standing for /dev/input, removed with its owner.
class InputFolder {
public:
    InputFolder();
    ~InputFolder();
    InputFolder(const InputFolder&) = delete;
    InputFolder& operator=(const InputFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Makes a FIFO standing for an event device.
    void add_fifo(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// The writing end of a FIFO device, opened once the observer reads it.
class RecordedDevice {
public:
    RecordedDevice(const InputFolder& folder, const std::string& name);

    void write(const std::vector<input_event>& events) const;
    void write_bytes(const void* data, std::size_t size) const;
    // Unplugs the device: the observer reads end of file.
    void close() { fd_.reset(); }

private:
    posix::FileDescriptor fd_;
};

// Records every key, mouse and lost-input report in arrival order, as lines such as
// "key press 0xa0", "mouse wheel_turn" and "input lost".
class RecordingHandler final : public KeyEventHandler {
public:
    KeyDecision on_key_event(KeyMessage message, std::uint32_t virtual_key) noexcept override;
    void on_mouse_event(MouseMessage message) noexcept override;
    void on_input_lost() noexcept override;
    std::vector<std::string> take();

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace zentrivo::linux_desktop::testing
