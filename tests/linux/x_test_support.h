#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/x11_handles.h"

namespace zentrivo::linux_desktop::testing {

// A plain X window of the test's own, on its own connection, that covers the screen, holds the
// keyboard focus and records what reaches it as lines: "key press a", "button press 1 at 10 20",
// "button release 3 at 10 20", "focus out".
class RecordingWindow {
public:
    RecordingWindow();
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    void take_focus();
    // Everything received until `quiet` passes without a new event.
    std::vector<std::string>
    collect(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));

private:
    DisplayPtr display_;
    unsigned long window_ = 0;
};

// Keys and pointer state driven through XTEST from the test's own connection, like a user.
class FakeKeyboard {
public:
    FakeKeyboard();
    // Keysym names as X spells them: "a", "Shift_L", "Pause", "semicolon".
    void press(const std::string& keysym_name);
    void release(const std::string& keysym_name);
    void tap(const std::string& keysym_name);
    // X's button numbers: 1 left, 2 middle, 3 right, 4 to 7 the wheel's notches.
    void button(unsigned button, bool press);
    void click(unsigned button);
    void pointer(int& x, int& y);

private:
    DisplayPtr display_;
};

// Polls until the condition holds or the time is up, pumping the default GLib main context.
bool wait_for(const std::function<bool()>& condition,
              std::chrono::milliseconds limit = std::chrono::seconds(5));

} // namespace zentrivo::linux_desktop::testing
