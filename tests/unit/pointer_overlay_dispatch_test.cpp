/*
 * Runs pointer commands by name through handle_command and checks the replies. Three outcomes are
 * told apart: success with a null value, a refusal because an argument cannot be read, and an
 * error text from the command's own body. The base fixture's world, overlay window and effects
 * show what a call really did. Each test gets a new fixture, but calls within one test build on
 * each other.
 */
#include <gtest/gtest.h>

#include "app/commands/command_handler.h"
#include "unit/pointer_overlay_fixture.h"

namespace zentrivo {
namespace {

using nlohmann::json;
using testing::monitor_at;
using testing::PointerOverlayTest;

class PointerOverlayDispatch : public PointerOverlayTest {
protected:
    CommandReply call(std::string_view command, const json& args) {
        const auto reply = handle_command(app, command, args, "overlay");
        EXPECT_TRUE(reply.has_value()) << command;
        // value_or keeps the test running after the failed expectation, where reading an empty
        // optional would throw.
        return reply.value_or(CommandReply::error("not handled"));
    }
};

TEST_F(PointerOverlayDispatch, EveryCommandIsInTheTableAndAnswersNull) {
    world().virtual_desktop_override = VirtualDesktop{0, 0, 1920, 1080};
    // The order matters, because all calls share one world: the overlay is shown first, and the
    // move action follows the preview that picks the cell.
    const std::pair<const char*, json> calls[] = {
        {"show_overlay", json::object()},
        {"switch_overlay_monitor", {{"direction", 1}}},
        {"preview_grid_selection", {{"first", "A"}, {"second", "Q"}, {"third", "Q"}}},
        {"perform_mouse_action", {{"action", "move"}}},
        {"enter_free_cursor", json::object()},
        {"move_pointer_relative", {{"dx", 5}, {"dy", -5}}},
        {"perform_free_mouse_action", {{"action", "left"}}},
        {"scroll_free", {{"vertical", 120}, {"horizontal", 0}}},
        {"scroll_mouse", {{"vertical", -240}, {"horizontal", 0}}},
        {"hide_overlay", json::object()},
        {"cancel_overlay", json::object()},
    };
    for (const auto& [command, args] : calls) {
        const CommandReply reply = call(command, args);
        EXPECT_TRUE(reply.ok) << command << ": " << reply.value;
        EXPECT_EQ(reply.value, nullptr) << command;
    }
    // The relative step of (5, -5) ends at (15, 1), so the grid move before it had put the pointer
    // at (10, 6). The clicks and scrolls after it must not move it.
    EXPECT_EQ(world().pointer.x, 15);
    EXPECT_EQ(world().pointer.y, 1);
    // Names match by exact case, and an unknown one gives an empty optional, not an error reply.
    // call() would report that as a failure, so handle_command is used directly.
    EXPECT_FALSE(handle_command(app, "Show_overlay", json::object(), "overlay").has_value());
}

TEST_F(PointerOverlayDispatch, UnreadableArgumentsStopTheCallBeforeItsBody) {
    struct Case {
        const char* command;
        json args;
        const char* refusal_start;
    };
    const Case cases[] = {
        {"move_pointer_relative",
         {{"dx", 1.5}, {"dy", 0}},
         "invalid args `dx` for command `move_pointer_relative`: "},
        {"move_pointer_relative",
         {{"dx", 1}},
         "invalid args `dy` for command `move_pointer_relative`: command move_pointer_relative "
         "missing required key dy"},
        {"preview_grid_selection",
         {{"first", "AS"}, {"second", "Q"}, {"third", "Q"}},
         "invalid args `first` for command `preview_grid_selection`: "},
        {"switch_overlay_monitor",
         {{"direction", 2147483648LL}},
         "invalid args `direction` for command `switch_overlay_monitor`: "},
        {"perform_mouse_action",
         {{"action", 1}},
         "invalid args `action` for command `perform_mouse_action`: "},
        {"scroll_free", {{"vertical", 0}}, "invalid args `horizontal` for command `scroll_free`: "},
    };
    // The effects of showing are drained next, so that the empty list expected at the end speaks
    // of the refused calls alone.
    ASSERT_TRUE(call("show_overlay", json::object()).ok);
    (void)effects();
    for (const Case& c : cases) {
        const CommandReply reply = call(c.command, c.args);
        ASSERT_FALSE(reply.ok) << c.command;
        // rfind from position 0 is a prefix test, which leaves the rest of the message open.
        EXPECT_EQ(reply.value.get<std::string>().rfind(c.refusal_start, 0), 0u) << reply.value;
    }
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(flags().overlay_active);
}

TEST_F(PointerOverlayDispatch, BodyErrorsReachThePageUnchanged) {
    EXPECT_EQ(
        call("preview_grid_selection", {{"first", "a"}, {"second", "Q"}, {"third", "Q"}}).value,
        "invalid region key");
    // The argument is a readable string, so the refusal comes from the body: "left" is an action,
    // "Left" is not.
    EXPECT_EQ(call("perform_mouse_action", {{"action", "Left"}}).value, "unknown mouse action");
    world().failures["send_input"] = 5;
    EXPECT_EQ(call("scroll_mouse", {{"vertical", 1}, {"horizontal", 0}}).value,
              "SendInput failed: Access is denied. (os error 5)");
}

TEST_F(PointerOverlayDispatch, TheSmallestDirectionStepsLeft) {
    set_monitors({monitor_at(0, 0, 1920, 1080), monitor_at(-1920, 0, 1920, 1080)});
    ASSERT_TRUE(call("show_overlay", json::object()).ok);
    // This is the lowest 32-bit value. It has no positive counterpart in 32 bits, so code that
    // negates a direction would overflow here.
    ASSERT_TRUE(call("switch_overlay_monitor", {{"direction", -2147483648LL}}).ok);
    EXPECT_EQ(overlay().position, (Point{-1920, 0}));
}

} // namespace
} // namespace zentrivo
