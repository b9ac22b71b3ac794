/*
 * Checks the messages exchanged with sway and the key bindings built on them, using plain strings
 * and no running compositor. The first half covers the byte format, taking messages off a stream
 * that may break anywhere, and reading the JSON inside. The second half covers the bindings: they
 * run harmless "nop" commands with a tag, the tag comes back in a binding event, and it is turned
 * into a signal. Bindings the user's config already uses are picked out by comparing it with the
 * wanted ones.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "platform/linux/wayland/sway_activation_bindings.h"
#include "platform/linux/wayland/sway_ipc_message.h"

namespace zentrivo::linux_desktop {
namespace {

// Builds the expected 14 bytes independently of the encoder: 6 of magic, then two 4-byte numbers
// copied as they lie in memory, which is host order.
std::string header(std::uint32_t length, std::uint32_t type) {
    std::string bytes = "i3-ipc";
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    bytes.append(reinterpret_cast<const char*>(&type), 4);
    return bytes;
}

TEST(SwayIpcMessage, EncodesTheMagicTheLengthAndTheTypeInHostOrder) {
    EXPECT_EQ(encode_sway_ipc(SWAY_IPC_SUBSCRIBE, R"(["binding"])"),
              header(11, 2) + R"(["binding"])");
    EXPECT_EQ(encode_sway_ipc(SWAY_IPC_GET_CONFIG, ""), header(0, 9));
}

TEST(SwayIpcMessage, TakesWholeMessagesOffTheStreamAndWaitsForTheRest) {
    const std::string event = header(5, SWAY_IPC_BINDING_EVENT) + "{\"a\"}";
    const std::string reply = header(2, SWAY_IPC_RUN_COMMAND) + "[]";
    struct Case {
        const char* name;
        std::string buffer;
        std::vector<std::uint32_t> types; // taken in order
        std::size_t left;                 // bytes still waiting
    };
    // An incomplete message must stay in the buffer whole, as its other bytes come with a later
    // read. The cut event leaves 14 + 5 - 1 = 18 bytes; the last case leaves the 6 of the magic
    // and one of the length.
    const Case cases[] = {
        {"empty", "", {}, 0},
        {"part of the magic", "i3-", {}, 3},
        {"a header without its payload", header(5, 0), {}, 14},
        {"a payload cut short", event.substr(0, event.size() - 1), {}, event.size() - 1},
        {"one event", event, {SWAY_IPC_BINDING_EVENT}, 0},
        {"a reply and an event in one read", reply + event, {0, SWAY_IPC_BINDING_EVENT}, 0},
        {"an event and half the next", event + reply.substr(0, 7), {SWAY_IPC_BINDING_EVENT}, 7},
    };
    for (const Case& c : cases) {
        std::string buffer = c.buffer;
        std::vector<std::uint32_t> types;
        // A call ends in one of three ways: an error for a bad stream, an empty value when more
        // bytes are needed, or one message removed from the front of the buffer.
        for (;;) {
            auto taken = take_sway_ipc_message(buffer);
            ASSERT_TRUE(taken) << c.name << ": " << taken.error();
            if (!taken.value()) {
                break;
            }
            types.push_back(taken.value()->type);
        }
        EXPECT_EQ(types, c.types) << c.name;
        EXPECT_EQ(buffer.size(), c.left) << c.name;
    }
}

TEST(SwayIpcMessage, RefusesAStreamThatIsNotSways) {
    // "i3-ipX" is refused at six bytes, while "i3-" above waits, so the magic is compared as far
    // as it has come. A length one over the limit is refused from the header alone, without
    // waiting for the payload.
    const std::string cases[] = {"HTTP/1.1 200", "i3-ipX", header(SWAY_IPC_MAX_PAYLOAD + 1, 0)};
    for (const std::string& bytes : cases) {
        std::string buffer = bytes;
        EXPECT_FALSE(take_sway_ipc_message(buffer)) << bytes;
    }
}

TEST(SwayIpcMessage, ReadsTheCommandOfABindingEvent) {
    struct Case {
        const char* payload;
        std::optional<std::string> command;
    };
    // A command is returned just for a "run" change whose command is a string. Other shapes, and
    // text that is not JSON, give no command rather than an exception.
    const Case cases[] = {
        {R"({"change":"run","binding":{"command":"nop zentrivo-shift-released",)"
         R"("event_state_mask":[],"input_code":0,"symbol":"Shift_L","input_type":"keyboard"}})",
         "nop zentrivo-shift-released"},
        {R"({"change":"run","binding":{"command":"exec foot"}})", "exec foot"},
        {R"({"change":"other","binding":{"command":"nop x"}})", std::nullopt},
        {R"({"change":"run","binding":{}})", std::nullopt},
        {R"({"change":"run","binding":{"command":3}})", std::nullopt},
        {R"(["run"])", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(binding_event_command(c.payload), c.command) << c.payload;
    }
}

TEST(SwayIpcMessage, ReadsTheFailuresOfACommandAndTheConfig) {
    EXPECT_TRUE(failed_command_errors(R"([{"success":true},{"success":true}])").empty());
    EXPECT_EQ(failed_command_errors(
                  R"([{"success":true},{"success":false,"parse_error":true,"error":"Unknown"}])"),
              std::vector<std::string>{"Unknown"});
    // An answer that cannot be read counts as one failure, so it is not taken for success.
    EXPECT_EQ(failed_command_errors("oops").size(), 1u);
    EXPECT_EQ(config_of_answer(R"({"config":"bindsym a b\n"})"), "bindsym a b\n");
    EXPECT_EQ(config_of_answer(R"({"other":1})"), std::nullopt);
}

TEST(SwayActivationBindings, EachTagIsOneSignal) {
    struct Case {
        const char* command;
        SwayActivationSignal signal;
    };
    // The command is split at semicolons and commas, and a part must be the tag exactly, apart
    // from spaces around and between its words. Hence "extra" at the end spoils the match, and a
    // tag inside an exec command is not one.
    const Case cases[] = {
        {"nop zentrivo-shift-pressed", SwayActivationSignal::shift_pressed},
        {"nop zentrivo-shift-released", SwayActivationSignal::shift_released},
        {"  nop   zentrivo-shift-released  ", SwayActivationSignal::shift_released},
        {"nop zentrivo-pointer-with-shift; seat - cursor press button1",
         SwayActivationSignal::pointer_with_shift},
        {"seat - cursor press button4, nop zentrivo-pointer-with-shift",
         SwayActivationSignal::pointer_with_shift},
        {"nop zentrivo-shortcut", SwayActivationSignal::shortcut},
        {"nop zentrivo-shift-released extra", SwayActivationSignal::none},
        {"exec zentrivo --activate", SwayActivationSignal::none},
        {"nop zentrivo-shift", SwayActivationSignal::none},
        {"exec echo nop zentrivo-shortcut", SwayActivationSignal::none},
        {"", SwayActivationSignal::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sway_activation_signal(c.command), c.signal) << c.command;
    }
}

TEST(SwayActivationBindings, EveryBindingCarriesItsTagAndQuotesItsCommands) {
    const std::vector<SwayBinding> bindings = sway_tap_bindings();
    ASSERT_GE(bindings.size(), 3u);
    // The order of the first three bindings is pinned here, since they are looked up by position.
    EXPECT_EQ(bindings[0].bind_command(),
              "bindsym --no-repeat Shift_L \"nop zentrivo-shift-pressed\"");
    EXPECT_EQ(bindings[1].unbind_command(), "unbindsym --release Shift_L");
    for (const SwayBinding& binding : bindings) {
        EXPECT_NE(sway_activation_signal(binding.command), SwayActivationSignal::none)
            << binding.keys;
    }
    // The quotes keep the semicolon inside the bound command; without them sway would end the
    // bindsym there and run the rest at once.
    EXPECT_EQ(bindings[2].bind_command(),
              "bindsym --whole-window Shift+button1 \"nop zentrivo-pointer-with-shift; seat - "
              "cursor press button1\"");
}

TEST(SwayActivationBindings, TheRecordedCombinationAsSwayNamesIt) {
    struct Case {
        const char* shortcut;
        std::optional<std::string> keys;
    };
    // Alt is Mod1 to sway, and the letter goes to lower case while F8 keeps its name. A shortcut
    // without a key gives no binding.
    const Case cases[] = {
        {"Ctrl+Alt+K", "Ctrl+Mod1+k"},
        {"Ctrl+Shift+F8", "Ctrl+Shift+F8"},
        {"Ctrl+", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<SwayBinding> binding = sway_shortcut_binding(c.shortcut);
        EXPECT_EQ(binding ? std::optional<std::string>(binding->keys) : std::nullopt, c.keys)
            << c.shortcut;
    }
}

TEST(SwayActivationBindings, TheUsersOwnBindingsAreFoundAndLeftAlone) {
    const std::vector<SwayBinding> tap = sway_tap_bindings();
    struct Case {
        const char* config;
        std::vector<std::string> taken;
    };
    // Capitals and --to-code make no difference, and a plain Shift_L takes the --no-repeat one.
    // --release and --whole-window do count: Shift+button3 without --whole-window leaves ours
    // free. Comments and words that merely begin with bindsym are passed over.
    const Case cases[] = {
        {"", {}},
        {"bindsym --release Shift_L exec foo\n", {"--release Shift_L"}},
        {"  bindsym --release shift_l exec foo", {"--release Shift_L"}},
        {"bindsym --to-code --release Shift_L exec foo", {"--release Shift_L"}},
        {"bindsym Shift_L exec foo", {"--no-repeat Shift_L"}},
        {"bindsym --whole-window shift+button3 kill", {"--whole-window Shift+button3"}},
        {"bindsym Shift+button3 kill", {}},
        {"# bindsym --release Shift_L exec foo", {}},
        {"bindsymx --release Shift_L exec foo", {}},
        {"bindsym $mod+Return exec foot\nbindsym --release Shift_L exec foo",
         {"--release Shift_L"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> taken;
        for (const SwayBinding& binding : sway_bindings_taken_by(c.config, tap)) {
            taken.push_back(binding.keys);
        }
        EXPECT_EQ(taken, c.taken) << c.config;
    }
}

} // namespace
} // namespace zentrivo::linux_desktop
