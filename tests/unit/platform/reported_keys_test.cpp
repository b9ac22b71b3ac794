#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32_model/reported_keys.h"

namespace zentrivo {
namespace {

class RecordingHandler final : public KeyEventHandler {
public:
    KeyDecision on_key_event(KeyMessage message, std::uint32_t virtual_key) noexcept override {
        calls.push_back((message == KeyMessage::release ? "release " : "press ") +
                        std::to_string(virtual_key));
        return KeyDecision::consume;
    }
    void on_mouse_event(MouseMessage) noexcept override { calls.emplace_back("mouse"); }
    void on_input_lost() noexcept override { calls.emplace_back("input lost"); }

    std::vector<std::string> calls;
};

TEST(ReportedKeys, MakesUpTheReleasesOfKeysStillHeld) {
    ReportedKeys keys;
    keys.note(KeyMessage::press, 0xA2); // Left Ctrl
    keys.note(KeyMessage::press, 0xA4); // Left Alt
    keys.note(KeyMessage::press, 'Q');  // and an auto-repeat of it
    keys.note(KeyMessage::press, 'Q');
    keys.note(KeyMessage::press, 'W');
    keys.note(KeyMessage::release, 'W');
    keys.note(KeyMessage::other, 'E');
    keys.note(KeyMessage::press, 300); // no Windows key has such a code
    RecordingHandler handler;
    keys.release_all(handler);
    const std::vector<std::string> expected{"input lost", "release 81", "release 162",
                                            "release 164"};
    EXPECT_EQ(handler.calls, expected);

    // Each key is released once; the next replacement finds nothing held.
    RecordingHandler again;
    keys.release_all(again);
    EXPECT_EQ(again.calls, std::vector<std::string>{"input lost"});
}

} // namespace
} // namespace zentrivo
