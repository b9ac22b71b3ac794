/*
 * Runs a CompositorActivation against a small sway peer that listens on a Unix socket in a
 * temporary folder. The fixture points the environment at that folder and starts the peer before a
 * test starts the activation. The peer reads and answers only while a test calls serve, so tests
 * wait through serve_until, which serves and then checks a condition. One test follows the
 * bindings through the commands the peer recorded; the other sends binding events and compares the
 * names that the handlers append to signals.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/linux/wayland/compositor_activation.h"
#include "platform/linux/wayland/sway_ipc_message.h"
#include "platform/posix/posix_files.h"
#include "x_test_support.h"

namespace zentrivo::linux_desktop {
namespace {

// sway's side of the IPC socket, as far as the program uses it: it records each message and
// answers each request the way sway does (the config, success for commands), and can send a
// binding event. The real sway is driven by tests/wayland; this one lets a test turn activation
// off and on while the program runs, which those tests cannot reach without the settings page.
class SwayIpcPeer {
public:
    explicit SwayIpcPeer(const std::filesystem::path& path) {
        listener_ = posix::FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The structure starts zeroed and the last byte is left out of the copy, so the path is
        // always terminated; a path too long for the field would be cut short.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(
            ::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
            0);
        // Once the socket listens, the kernel can complete a connection before serve accepts it,
        // so the program may connect first.
        EXPECT_EQ(::listen(listener_.get(), 1), 0);
    }

    // Reads what the program sent so far, answering each request.
    void serve() {
        if (!client_.valid()) {
            // The listener itself is a blocking socket, and the flags apply only to the accepted
            // one. The first serve therefore waits here until the program connects, so the
            // activation has to be started before it. One connection is accepted and then kept.
            client_ = posix::FileDescriptor(
                ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!client_.valid()) {
                return;
            }
        }
        char buffer[4096];
        for (ssize_t n; (n = ::recv(client_.get(), buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
            input_.append(buffer, static_cast<std::size_t>(n));
        }
        // Bytes arrive without regard to message borders: one read may bring several messages or
        // only a part of one. The loop takes out whole messages, and an unfinished rest stays in
        // input_ for the next serve.
        for (;;) {
            auto taken = take_sway_ipc_message(input_);
            if (!taken || !taken.value()) {
                return;
            }
            const SwayIpcMessage message = *taken.value();
            received.push_back(message);
            // In the raw string the \n stays as two characters, which is JSON's own escape for a
            // line break. The answer goes out under the type of its request, as the IPC protocol
            // expects.
            const std::string answer =
                message.type == SWAY_IPC_GET_CONFIG  ? R"({"config":"bindsym a exec foot\n"})"
                : message.type == SWAY_IPC_SUBSCRIBE ? R"({"success":true})"
                                                     : R"([{"success":true}])";
            send(message.type, answer);
        }
    }

    // Needs a connection that serve has already accepted. MSG_NOSIGNAL turns a closed connection
    // into a failed assertion instead of a signal that ends the test program.
    void send(std::uint32_t type, const std::string& payload) {
        const std::string bytes = encode_sway_ipc(type, payload);
        ASSERT_EQ(::send(client_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }

    // The commands run so far, one line each.
    std::vector<std::string> commands() const {
        std::vector<std::string> lines;
        for (const SwayIpcMessage& message : received) {
            if (message.type != SWAY_IPC_RUN_COMMAND) {
                continue;
            }
            // One message may hold several commands, separated by line breaks. For "a\nb" the
            // first pass takes "a" and moves start to 2; the second finds no line break, takes "b"
            // up to the end and sets start to the size, which ends the loop.
            std::size_t start = 0;
            while (start < message.payload.size()) {
                const std::size_t end = message.payload.find('\n', start);
                lines.push_back(message.payload.substr(start, end - start));
                start = end == std::string::npos ? message.payload.size() : end + 1;
            }
        }
        return lines;
    }

    // Nothing here is ever removed, so the counts the tests take from it are totals since the
    // connection began.
    std::vector<SwayIpcMessage> received;

private:
    posix::FileDescriptor listener_;
    posix::FileDescriptor client_;
    std::string input_;
};

class CompositorActivationTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zentrivo-activation-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Both variables have to be set before a test builds its activation, so that it finds this
        // folder and socket and not those of the user's session.
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        setenv("SWAYSOCK", (folder / "sway-ipc.sock").c_str(), 1);
        // The user said yes at an earlier start: nothing is asked.
        ASSERT_TRUE(write_desktop_activation_record(
            folder / "app.zentrivo.desktop" / DESKTOP_ACTIVATION_FILE_NAME,
            {DesktopActivationRecord::Answer::granted, std::nullopt}));
        sway = std::make_unique<SwayIpcPeer>(folder / "sway-ipc.sock");
    }
    void TearDown() override {
        unsetenv("SWAYSOCK");
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(folder);
    }

    bool serve_until(const std::function<bool()>& condition) {
        return testing::wait_for([&] {
            sway->serve();
            return condition();
        });
    }

    std::size_t count(const std::string& prefix) const {
        std::size_t n = 0;
        for (const std::string& command : sway->commands()) {
            // Searching backwards from position 0 can match only at the very start, so "bindsym "
            // does not also count the "unbindsym " lines.
            n += command.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }

    std::filesystem::path folder;
    std::unique_ptr<SwayIpcPeer> sway;
    std::vector<std::string> signals;
    // The handlers only note their name, so the order of the calls can be compared as a list.
    ActivationHandlers handlers{
        [this] { signals.push_back("pressed"); }, [this] { signals.push_back("released"); },
        [this] { signals.push_back("pointer"); }, [this] { signals.push_back("shortcut"); }};
};

TEST_F(CompositorActivationTest, TurningActivationOffAndOnTakesTheBindingsAwayAndBack) {
    CompositorActivation activation("app.zentrivo.desktop", handlers);
    activation.activation_applied(true, std::nullopt);
    activation.start(false);
    const std::size_t bindings = sway_tap_bindings().size();
    ASSERT_TRUE(serve_until([&] { return count("bindsym ") == bindings; }));
    // The subscription has to come before the first binding, or a key pressed in between could go
    // unreported.
    EXPECT_EQ(sway->received.front().type, SWAY_IPC_SUBSCRIBE);

    activation.activation_applied(false, std::nullopt);
    ASSERT_TRUE(serve_until([&] { return count("unbindsym ") == bindings; }));
    // The counts are totals, so an unchanged number shows that switching off bound nothing anew.
    EXPECT_EQ(count("bindsym "), bindings);

    activation.activation_applied(true, "Ctrl+Alt+K");
    // sway calls the Alt key Mod1 and the key by its lower-case name. The space at the end of the
    // prefix makes sure that the key name stops there.
    ASSERT_TRUE(serve_until([&] { return count("bindsym Ctrl+Mod1+k ") == 1; }));
    activation.stop();
    ASSERT_TRUE(serve_until([&] { return count("unbindsym Ctrl+Mod1+k") == 1; }));
}

TEST_F(CompositorActivationTest, BindingEventsBecomeTheKeysAndButtonsTheyStandFor) {
    CompositorActivation activation("app.zentrivo.desktop", handlers);
    activation.activation_applied(true, std::nullopt);
    activation.start(false);
    // A recorded command also proves that the peer has accepted the connection, which sending an
    // event requires.
    ASSERT_TRUE(serve_until([&] { return count("bindsym ") > 0; }));
    const auto event = [&](const std::string& command) {
        // The command is pasted into the JSON without escaping, so the cases must not use quotes
        // or backslashes.
        sway->send(SWAY_IPC_BINDING_EVENT,
                   R"({"change":"run","binding":{"command":")" + command + R"("}})");
    };
    struct Case {
        std::vector<std::string> commands;
        std::vector<std::string> signals;
    };
    // In the third case the second press arrives while Shift still counts as held. It first yields
    // "pointer", which spoils the pending tap, and "released", and only then a new "pressed".
    const Case cases[] = {
        {{"nop zentrivo-shift-pressed", "nop zentrivo-shift-released"}, {"pressed", "released"}},
        {{"nop zentrivo-shift-pressed",
          "nop zentrivo-pointer-with-shift; seat - cursor press "
          "button1",
          "nop zentrivo-shift-released"},
         {"pressed", "pointer", "released"}},
        // Shift with a key: sway reports no release, and the next press must not complete a
        // tap with the old one.
        {{"nop zentrivo-shift-pressed", "nop zentrivo-shift-pressed",
          "nop zentrivo-shift-released"},
         {"pressed", "pointer", "released", "pressed", "released"}},
        // The line a user adds by hand has no press binding: the release is the tap.
        {{"nop zentrivo-shift-released"}, {"pressed", "released"}},
        {{"nop zentrivo-shortcut"}, {"shortcut"}},
        {{"exec foot", "nop something-else"}, {}},
    };
    // One activation serves all the cases, so each sequence has to leave Shift released for the
    // next one.
    for (const Case& c : cases) {
        signals.clear();
        for (const std::string& command : c.commands) {
            event(command);
        }
        EXPECT_TRUE(serve_until([&] { return signals.size() >= c.signals.size(); }));
        // The condition is never true, so this waits the full 50 milliseconds and gives surplus
        // signals time to arrive. The last case depends on it: it expects no signals, so the wait
        // above ends at once.
        testing::wait_for([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_EQ(signals, c.signals) << c.commands.front();
    }
}

} // namespace
} // namespace zentrivo::linux_desktop
